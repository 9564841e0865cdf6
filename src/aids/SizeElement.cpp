/*
 * Hands the element's size to a reflector under the name "size".
 */
#include "aids/SizeElement.h"

#include "platform/scene/Reflector.h"

namespace yf {

void SizeElement::Reflect(Reflector& r) { r.Field("size", size); }

}  // namespace yf

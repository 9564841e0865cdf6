#include "SceneTestContext.h"

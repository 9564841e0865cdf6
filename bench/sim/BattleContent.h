#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/content/FileSource.h"

namespace yf::bench {

// The shipped content with its first level template replaced by a generated battle: `tanks`
// tanks in a column on a straight road, every one already touching it, so they all drive onto
// it in the first frames, and `units` soldier units released from the road's far end one after
// another. The rest of the content is as shipped.
class BattleContent final : public FileSource {
public:
    BattleContent(int tanks, int units);

    std::optional<std::string> Read(const std::string& path) const override;
    std::vector<std::string> List() const override;
    std::string DisplayPath(const std::string& path) const override;

private:
    std::map<std::string, std::string> replaced_;
};

}  // namespace yf::bench

#pragma once

#include <optional>
#include <string>

#include "sim/Recording.h"
#include "sim/SimRunner.h"

namespace yf::app {

// Feeds a recording's input in the frames it was recorded in and ends the run where the
// recorded one ended.
class Replayer : public SimPlayer {
public:
    explicit Replayer(const Recording& recording) : recording_(recording) {}

    void AfterFrame(SimRunner& runner, LazySnapshot& game) override;
    void InputPhase(SimRunner& runner) override;
    std::optional<std::string> Finished() const override { return finished_; }
    std::optional<double> DefaultSeconds() const override { return std::nullopt; }
    bool MayPressAndReleaseTogether(uint64_t frame) const override;

private:
    const Recording& recording_;
    size_t next_ = 0;
    std::optional<std::string> finished_;
};

}  // namespace yf::app

#pragma once

#include <functional>
#include <vector>

namespace yf {

// A list of callbacks without arguments, called in the order they were added.
class Event {
public:
    void Add(std::function<void()> callback) { callbacks_.push_back(std::move(callback)); }
    Event& operator+=(std::function<void()> callback) {
        Add(std::move(callback));
        return *this;
    }
    // Callbacks added while raising run too, after the others.
    void Invoke() {
        for (size_t i = 0; i < callbacks_.size(); ++i) {
            auto cb = callbacks_[i];
            cb();
        }
    }
    size_t size() const { return callbacks_.size(); }

private:
    std::vector<std::function<void()>> callbacks_;
};

}  // namespace yf

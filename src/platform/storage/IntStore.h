#pragma once

#include <map>
#include <string>

namespace yf {

// The persistent integer key-value store the game keeps its few values in.
class IntStore {
public:
    virtual ~IntStore() = default;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
};

// A store that forgets everything with the process; the default until a file store is set.
class MemoryIntStore : public IntStore {
public:
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }
    void SetInt(const std::string& key, int value) override { values_[key] = value; }
    int GetInt(const std::string& key, int defaultValue = 0) override {
        auto it = values_.find(key);
        return it == values_.end() ? defaultValue : it->second;
    }

private:
    std::map<std::string, int> values_;
};

}  // namespace yf

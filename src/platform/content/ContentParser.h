#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentModel.h"

namespace yf {

class FileSource;

// Reads the content files into the library's descriptors, checking their shape (keys, value
// types, ranges). Settings stay JSON: what a component takes is only known when it is built.
class ContentParser {
public:
    // `checkedBefore`: the files were checked clean when the program was built (ContentPreparer).
    ContentParser(LibraryData& data, std::vector<ContentError>& errors, bool checkedBefore = false)
        : data_(data), errors_(errors), checkedBefore_(checkedBefore) {}

    // game.json, every template under templates/ and every scene game.json lists. With
    // `templatesLater`, the templates are only named (TemplateDesc::ready stays false) and each
    // file is read by ParseTemplate when a build first needs it.
    void ParseAll(const FileSource& files, bool templatesLater = false);
    // The template file at `path` into `tpl`, which names it.
    void ParseTemplate(const FileSource& files, const std::string& path, TemplateDesc& tpl);

private:
    const content::Json* ReadDocument(const FileSource& files, const std::string& path, const std::string& display);
    std::vector<std::string> ParseGame(const content::Json& doc, const std::string& file);
    void ParseMaterials(const content::Json& table, const std::string& file, const std::string& path);
    std::optional<ObjectDesc> ParseObject(const content::Json& j, const std::string& file, const std::string& path,
                                          int depth, const std::string* defaultName);
    std::optional<ComponentDesc> ParseComponent(const content::Json& j, const std::string& file,
                                                const std::string& path);
    std::optional<OverrideDesc> ParseOverride(const content::Json& j, const std::string& file, const std::string& path);
    // Reports the keys of `j` not in `allowed`, with a suggestion where one is close.
    void CheckKeys(const content::Json& j, const std::string& file, const std::string& path,
                   std::initializer_list<std::string_view> allowed, const char* what);
    void Error(const std::string& file, std::string path, std::string message) {
        errors_.push_back({file, std::move(path), std::move(message)});
    }

    LibraryData& data_;
    std::vector<ContentError>& errors_;
    bool checkedBefore_;
};

}  // namespace yf

/*
 * Loads a content directory, or the built-in content when none is named, with every check switched
 * on, and reports the outcome in text and exit status. Faults are printed as they come from the
 * loader; a summary line follows when there is a library with at least one scene.
 */
#include <array>
#include <iostream>

#include "cli/Commands.h"
#include "cli/RunSetup.h"
#include "cli/Subcommands.h"
#include "sim/GameContent.h"

namespace yf::app {

namespace {

constexpr std::array<FlagSpec, 1> kValidateFlags = {{kContentFlag}};

}  // namespace

int ValidateCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string dir;
    try {
        ParsedFlags flags = ParseFlags(args, kValidateFlags);
        if (flags.help) {
            out << FlagUsage("yardfront validate [FLAGS]",
                             "Loads the content, checks everything and prints each fault on its own line\n"
                             "(file: /json/path: fault). Exit status 1 when there is any.",
                             kValidateFlags);
            return kExitOk;
        }
        if (const std::string* v = flags.Value("--content")) dir = *v;
    } catch (const UsageError& e) {
        return Usage("validate", e, err);
    }
    // An empty `dir` stands for the built-in content, both here and in the summary below.
    GameContent content = LoadGameContent(dir, ContentLibrary::Check::EVERYTHING);
    for (const ContentError& fault : content.faults) out << fault.ToString() << '\n';
    // Tested after the faults are printed, so that they are seen even when loading produced no
    // library.
    if (!content.library) return kExitContent;
    std::string where = dir.empty() ? "built-in content" : dir;
    size_t scenes = content.library->sceneNames().size();
    // Content without a scene fails even if no fault was listed, whereas zero templates is
    // accepted and merely shown in the count.
    if (scenes == 0) {
        out << where << ": no scene\n";
        return kExitContent;
    }
    size_t templates = content.library->templateNames().size();
    out << "ok: " << where << ", " << scenes << (scenes == 1 ? " scene, " : " scenes, ") << templates
        << (templates == 1 ? " template" : " templates") << '\n';
    return kExitOk;
}

}  // namespace yf::app

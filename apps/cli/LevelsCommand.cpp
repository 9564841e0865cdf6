/*
 * Plays the game's level templates one after another with the autoplayer and reports how each
 * went, as JSON or a Markdown table. LevelsCommand reads the flags into a base setup, loads the
 * content to learn how many templates there are, then calls RunGame once per template on a fresh
 * copy of that base. LevelRow turns each result into a row. The table is written only after the
 * last run, so a run that gives no result ends the command without a partial table.
 */
#include <array>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

#include "cli/Commands.h"
#include "cli/GameRun.h"
#include "cli/Subcommands.h"
#include "sim/GameContent.h"
#include "sim/SimOutput.h"

namespace yf::app {

namespace {

// The array size must equal the number of entries: a larger size would leave blank flags at the
// end, a smaller one does not compile.
constexpr std::array<FlagSpec, 7> kLevelsFlags = {{
    kContentFlag,
    kSeedFlag,
    kDtFlag,
    kJobsFlag,
    kHorizonFlag,
    {"--markdown", "", "print a Markdown table instead of JSON"},
    {"--quiet", "", "print no progress on standard error"},
}};

// One row of the table from an autoplay run's summary.
nlohmann::ordered_json LevelRow(int index, const SimResult& result) {
    // The result must come from an autoplay run, since at() throws when the summary has no such
    // entry.
    const nlohmann::ordered_json& a = result.extra.at("autoplay");
    nlohmann::ordered_json row;
    // These defaults stand when the run recorded no level, so every row has the same keys in the
    // same order and PrintMarkdown need not look for missing ones.
    row["level"] = index;
    row["name"] = result.game.level.templateName;
    row["tanks"] = 0;
    row["units"] = 0;
    row["won"] = false;
    row["time"] = nullptr;
    row["swipes"] = 0;
    if (!a["levels"].empty()) {
        const auto& l = a["levels"][0];
        row["name"] = l["name"];
        row["tanks"] = l["tanks"];
        row["units"] = l["units"];
        row["won"] = l["won"];
        // Without a recorded time the row keeps null, which JSON readers see as such.
        if (l.contains("time")) row["time"] = l["time"];
        row["swipes"] = l["swipes"].size();
    }
    return row;
}

void PrintMarkdown(const nlohmann::ordered_json& rows, std::ostream& out) {
    out << "| level | name | tanks | soldier units | autoplay time (s) | autoplay swipes |\n"
        << "| ---: | --- | ---: | ---: | ---: | ---: |\n";
    for (const auto& r : rows) {
        // A stream of its own keeps fixed and setprecision from sticking to the caller's `out`. A
        // time of 7.5 prints as 7.50.
        std::ostringstream time;
        // The win is tested first because get<double> throws on a null time.
        if (!r["won"].get<bool>())
            time << "not won";
        else
            time << std::fixed << std::setprecision(2) << r["time"].get<double>();
        out << "| " << r["level"].get<int>() << " | " << r["name"].get<std::string>() << " | " << r["tanks"].get<int>()
            << " | " << r["units"].get<int>() << " | " << time.str() << " | " << r["swipes"].get<size_t>() << " |\n";
    }
}

}  // namespace

int LevelsCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    RunSetup base;
    AutoplaySettings autoplay;
    // One level per run, so the level that LevelRow reads at index 0 is the one started below.
    autoplay.levels = 1;
    bool markdown = false;
    try {
        ParsedFlags flags = ParseFlags(args, kLevelsFlags);
        if (flags.help) {
            out << FlagUsage("yardfront levels [FLAGS]",
                             "Lets the autoplayer play each template of the level list, first in its own run,\n"
                             "and prints per level: its name, tanks, soldier units, whether the autoplayer won,\n"
                             "its time and its swipes. JSON by default; --markdown gives the table of\n"
                             "docs/levels.md. Exit status 1 when a level is not won (the table is still printed).",
                             kLevelsFlags);
            return kExitOk;
        }
        ReadCommonFlags(flags, base);
        autoplay.look = ReadLookFlags(flags);
        markdown = flags.Has("--markdown");
    } catch (const UsageError& e) {
        return Usage("levels", e, err);
    }
    GameContent content = LoadGameContent(base.contentDir);
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        return kExitContent;
    }
    const int count = LevelTemplateCount(*content.library);
    if (count < 1) {
        err << "yardfront levels: the first scene has no level sequence\n";
        return kExitContent;
    }

    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    std::vector<int> notWon;
    for (int i = 0; i < count; ++i) {
        RunSetup setup = base;
        setup.config.startLevel = i;
        setup.autoplay = autoplay;
        // Takes whatever the run would print to standard output, so that `out` carries nothing but
        // the table.
        std::ostringstream none;
        RunOutput run = RunGame(setup, none, err, "levels", false);
        // A level the autoplayer did not win is a row of the table and a failed check.
        if (!run.result) return run.status;
        rows.push_back(LevelRow(i, *run.result));
        if (!rows.back()["won"].get<bool>()) notWon.push_back(i);
    }
    if (markdown) {
        PrintMarkdown(rows, out);
    } else {
        nlohmann::ordered_json j;
        j["levels"] = std::move(rows);
        out << JsonLine(j) << '\n';
    }
    if (notWon.empty()) return kExitOk;
    std::string list;
    // The separator goes before each number but the first: levels 2 and 5 give "2, 5".
    for (int i : notWon) list += (list.empty() ? "" : ", ") + std::to_string(i);
    err << "yardfront levels: the autoplayer did not win " << (notWon.size() == 1 ? "level " : "levels ") << list
        << '\n';
    return kExitFailed;
}

}  // namespace yf::app

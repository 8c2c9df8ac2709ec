// Preferences: text and integer values stored under text keys, kept across runs.
//
// The values live in `<app data folder>/preferences.json`, one JSON object: text as JSON strings, integers as
// JSON integers. A key holds one kind at a time; reading it as the other kind gives the default. Every change
// is written at once, atomically (a temporary file beside it, then a rename) and owner-only (0600). The file
// is read on first use and cached; a missing file reads as empty, and so does a damaged one (a log line says
// so, and the file is left as it is until the next write replaces it). A change of the app data folder reads
// that folder's file. A failed write throws std::filesystem::filesystem_error; the change then holds for this
// run only.
//
// Main thread only (asserted in debug builds). The test reset drops the cache.
#pragma once

#include <string>

namespace Engine {

class Preferences {
public:
    Preferences() = delete;

    static void SetString(const std::string& key, const std::string& value);
    // The text under `key`, or `defaultValue` when the key is missing or holds an integer.
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static void SetInt(const std::string& key, int value);
    // The integer under `key`, or `defaultValue` when the key is missing or holds text (or a number that is
    // not a 32-bit integer).
    static int GetInt(const std::string& key, int defaultValue = 0);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the current values (changes are already written; this rewrites the file).
    static void Save();
    // Drops the cached values: the next access reads the file again, as a restart would.
    static void Reload();
};

}  // namespace Engine

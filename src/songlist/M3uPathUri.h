#pragma once
// file:// URIs in playlists: the writer uses one for a path that holds a line end (which
// a plain M3U line cannot carry); the reader accepts them for any line.

#include <optional>
#include <string>
#include <string_view>

// "file://" + the path with every byte outside [A-Za-z0-9/._~-] percent-encoded.
std::string PathToFileUri(std::string_view path);

// The path of a "file://" URI with an empty or "localhost" host; nothing for any other
// line or a malformed escape.
std::optional<std::string> FileUriToPath(std::string_view line);

#pragma once
// The notices of loading: which box a load step reports, with the names it shows.

#include <string>
#include <string_view>

#include "songlist/MessageSink.h"

namespace loadmsg {

// At most this many names of a failure collection are shown; the rest are counted.
inline constexpr int kMaxNamesShown = 50;
// At most this many bytes of one name are shown (a file name has at most 255 bytes; a
// longer "name" comes from a bad playlist line).
inline constexpr size_t kMaxNameBytesShown = 300;

// The not-loaded notice for a failure collection ("\n" + name per file): at most
// kMaxNamesShown names, each as by ShownName, and the count of the rest.
Notice NotLoadedNotice(const std::string& failures);
// Reports that notice; nothing when the collection is empty.
void ShowNotLoaded(MessageSink& sink, const std::string& failures);
// A file name or path as a box shows it: valid UTF-8 (DisplayText), cut to
// kMaxNameBytesShown bytes with "…" after a cut.
std::string ShownName(std::string_view name);

void ShowNoMp3InDroppedFolder(MessageSink& sink, const std::string& folder);
void ShowNoMp3InFavoriteFolder(MessageSink& sink, const std::string& folder);

}  // namespace loadmsg

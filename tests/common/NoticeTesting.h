#pragma once
// Readable notices in test failures, and a not-loaded notice to compare with.

#include <ostream>
#include <string>
#include <vector>

#include "songlist/MessageSink.h"

inline void PrintTo(const Notice& n, std::ostream* os) {
    *os << "Notice{" << int(n.id);
    if (!n.path.empty()) *os << ", \"" << n.path << "\"";
    for (const std::string& name : n.names) *os << ", name \"" << name.substr(0, 80) << "\"";
    if (n.more) *os << ", +" << n.more;
    *os << "}";
}

inline Notice NotLoaded(std::vector<std::string> names, size_t more = 0) {
    Notice n{NoticeId::NotLoaded};
    n.names = std::move(names);
    n.more = more;
    return n;
}

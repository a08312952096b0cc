/*
 * Checks how URIHelper takes the file name, the extension and the unescaped path out of a URL.
 * Text that is not an absolute URL gives an empty name and extension, while UnescapedPath gives no
 * value for it.
 */
#include "content/fetch/URIHelper.h"

#include <gtest/gtest.h>

using namespace Korvo::Game;

namespace {

TEST(URIHelperTest, FileNameAndExtensionsOfContentUrls) {
    struct Case {
        const char* url;
        const char* name;
        const char* ext;
        const char* extNoDot;
    };
    // The query is cut off before the name is taken, or "x=/y.z" would give "y.z". The extension
    // starts at the last dot, so "archive.tar.gz" gives ".gz" and "trailing." gives a lone dot.
    // Escapes that are not valid hex stay as they are.
    const Case cases[] = {
        {"http://127.0.0.1:8080/files/s-100-1.bpm", "s-100-1.bpm", ".bpm", "bpm"},
        {"https://127.0.0.1/files/s-100-1.bpmd?v=3&x=/y.z#frag", "s-100-1.bpmd", ".bpmd", "bpmd"},
        {"http://127.0.0.1/a%20b/%E6%9B%B2%201.bpmd", "\xE6\x9B\xB2 1.bpmd", ".bpmd", "bpmd"},
        // An escaped slash is unescaped first, so the name never contains a separator.
        {"http://127.0.0.1/dir%2Fsub%2Fx.bpm", "x.bpm", ".bpm", "bpm"},
        {"http://127.0.0.1/archive.tar.gz", "archive.tar.gz", ".gz", "gz"},
        {"http://127.0.0.1/README", "README", "", ""},
        {"http://127.0.0.1/trailing.", "trailing.", ".", ""},
        {"http://127.0.0.1/bad%zz%4.bpm", "bad%zz%4.bpm", ".bpm", "bpm"},
        {"file:///data/cache/x.bpm", "x.bpm", ".bpm", "bpm"},
        {"http://127.0.0.1/files/", "", "", ""},
        {"http://127.0.0.1", "", "", ""},
        {"http://127.0.0.1?q=a.bpm", "", "", ""},
        {"http://127.0.0.1/files/..", "", "", ""},
        // Not absolute URLs: no name, which then fails decryption instead of guessing.
        {"/files/x.bpm", "", "", ""},
        {"x.bpm", "", "", ""},
        {"", "", "", ""},
        {"1http://127.0.0.1/x.bpm", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URIHelper::GetFileName(c.url), c.name) << c.url;
        EXPECT_EQ(URIHelper::GetExtension(c.url), c.ext) << c.url;
        EXPECT_EQ(URIHelper::GetExtensionWithoutDot(c.url), c.extNoDot) << c.url;
    }
}

TEST(URIHelperTest, UnescapedPathKeepsTheWholePath) {
    // The port and the query are dropped, and %2F turns into a real separator.
    EXPECT_EQ(URIHelper::UnescapedPath("http://127.0.0.1:1/a/b%2Fc.bpm?x"), "/a/b/c.bpm");
    EXPECT_EQ(URIHelper::UnescapedPath("mailto:someone"), "someone");
    // No value at all, which a caller can tell apart from an empty path.
    EXPECT_FALSE(URIHelper::UnescapedPath("no scheme"));
}

} // namespace

/*
 * Checks the finished page as text, using tiny templates in place of a real player page. The
 * MakePage tests cover the encoding of the files, the escaping of title and text, the single
 * filling of marks, the identity and the templates that are refused. Further tests cover the name
 * for a download and the choice and order of the files.
 */
#include "world/page.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_disk.h"

namespace vellumark::world {
namespace {

// Holds the title mark twice, since a title may be filled in at several places, and no mark for
// the text, which a later test relies on.
constexpr std::string_view kPlayer =
    "<title>@@VELLUMARK_TITLE@@</title><h1>@@VELLUMARK_TITLE@@</h1>"
    "<script type=\"application/json\">@@VELLUMARK_WORLD@@</script><script>game()</script>";

// The world part of a page made from kPlayer.
std::string WorldOf(const std::string& page) {
  // The searched text is 18 characters long, so from is the first character of the JSON.
  const std::size_t from = page.find("application/json\">") + 18;
  return page.substr(from, page.find("</script>", from) - from);
}

// Moves on by one character after a hit, so hits that overlap are counted too.
std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(MakePage, WritesTheFilesAsBase64WithTheFolderAndAnIdentity) {
  // The names and contents have 0, 1, 2, 3 and 9 bytes, so empty input, both kinds of padding and
  // whole groups all occur.
  const auto page = MakePage(kPlayer, "my world", {{"f", ""}, {"fo", "foo"}, {"Start.wpd", "x"}});
  ASSERT_TRUE(page);
  const std::string world = WorldOf(*page);
  // Comparison starts at the folder because the identity before it is a hash, checked in tests of
  // its own.
  EXPECT_EQ(world.substr(world.find("\"folder\"")),
            "\"folder\":\"my_world\",\"files\":[[\"Zg==\",\"\"],[\"Zm8=\",\"Zm9v\"],"
            "[\"U3RhcnQud3Bk\",\"eA==\"]]}");
  // Searching backwards from 0 can match only at the very beginning, so this says that the object
  // opens with its id.
  EXPECT_EQ(world.rfind("{\"id\":\"", 0), 0u);
  EXPECT_EQ(page->substr(0, page->find("<script")), "<title>my world</title><h1>my world</h1>");
}

TEST(MakePage, NothingOfTheWorldCanEndItsScriptOrTheTitle) {
  const auto page = MakePage(kPlayer, "<b>\"Tom's\" & co</b>",
                             {{"</script>.wpd", "</script><script>alert(1)</script>"}});
  ASSERT_TRUE(page);
  // The file's name and content both hold closing tags. An equal count shows that neither got
  // through, as base64 has no angle bracket.
  EXPECT_EQ(Count(*page, "</script"), Count(kPlayer, "</script"));
  EXPECT_EQ(Count(*page, "<b>"), 0u);
  EXPECT_NE(page->find("&lt;b&gt;&quot;Tom&#39;s&quot; &amp; co&lt;/b&gt;"), std::string::npos);
}

// What the page says is filled in once and read as text: a name or text
// that looks like a mark of the player page is not filled in again.
TEST(MakePage, TitleAndTextAreFilledInOnceAsText) {
  constexpr std::string_view kWithAbout =
      "<title>@@VELLUMARK_TITLE@@</title><p>@@VELLUMARK_ABOUT@@</p>"
      "<script type=\"application/json\">@@VELLUMARK_WORLD@@</script>";
  const std::vector<PageFile> files = {{"Start.wpd", "x"}};
  // Rows with marks as names expect those marks unchanged in the page. In the row with HTML, the
  // carriage return and byte 7 vanish while the line end stays.
  const struct {
    const char* name;
    std::string folder;
    PageText text;
    const char* title;  // as the page holds it
    const char* about;
  } cases[] = {
      {"the folder's name", "old house", {}, "old house", ""},
      {"a title given", "old", {"The Old House", ""}, "The Old House", ""},
      {"marks as the folder's name", "@@VELLUMARK_WORLD@@", {}, "@@VELLUMARK_WORLD@@", ""},
      {"marks as title and text",
       "w",
       {"@@VELLUMARK_ABOUT@@", "@@VELLUMARK_TITLE@@"},
       "@@VELLUMARK_ABOUT@@",
       "@@VELLUMARK_TITLE@@"},
      {"a quote", "say \"hi\"", {}, "say &quot;hi&quot;", ""},
      {"HTML in the text",
       "w",
       {"", "<b>bold</b> & </p>\r\nline two\x07"},
       "w",
       "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;/p&gt;\nline two"},
      {"code page 437", "w", {"Caf\x82", ""}, "Caf\xc3\xa9", ""},
  };
  for (const auto& c : cases) {
    const auto page = MakePage(kWithAbout, c.folder, files, c.text);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(page->substr(0, page->find("<script")),
              std::string("<title>") + c.title + "</title><p>" + c.about + "</p>")
        << c.name;
    // A second filling of the world mark, as with the folder named like it, would bring a second
    // list of files.
    EXPECT_EQ(Count(*page, "\"files\":"), 1u) << c.name;
    // The last 12 characters are the 3 that close the JSON and the 9 of the closing tag, so
    // nothing follows the world.
    EXPECT_EQ(page->substr(page->size() - 12), "]]}</script>") << c.name;
  }
  // A player page with no place for the text refuses one.
  EXPECT_FALSE(MakePage(kPlayer, "w", files, {"", "about"}));
  // A title alone is accepted, because only a text needs the mark that kPlayer lacks.
  EXPECT_TRUE(MakePage(kPlayer, "w", files, {"title", ""}));
}

TEST(MakePage, IdentityChangesWithEveryByteOfTheWorld) {
  const auto id = [](const std::vector<PageFile>& files) {
    const std::string world = WorldOf(*MakePage(kPlayer, "w", files));
    // The 7 characters of {"id":" come first, followed by the 16 hex digits.
    return world.substr(7, 16);
  };
  const std::string base = id({{"Start.wpd", "abc"}, {"VelCFG.wpd", "1"}});
  // The same files give the same identity, so the differences below come from the changed bytes
  // alone.
  EXPECT_EQ(base, id({{"Start.wpd", "abc"}, {"VelCFG.wpd", "1"}}));
  EXPECT_NE(base, id({{"Start.wpd", "abd"}, {"VelCFG.wpd", "1"}}));
  EXPECT_NE(base, id({{"Start.wpd", "abc"}, {"VelCFG.wpd", "2"}}));
  EXPECT_NE(base, id({{"Start.wpdabc", ""}, {"VelCFG.wpd", "1"}}));  // no running together
  EXPECT_NE(base, id({{"Start.wpd", "abc"}}));
}

// The identity names where the browser keeps a world's saved state: a page
// published again from the same files must find it, in every later version.
TEST(MakePage, IdentityStaysTheSameFromVersionToVersion) {
  const std::string world =
      WorldOf(*MakePage(kPlayer, "w", {{"Start.wpd", "abc"}, {"VelCFG.wpd", "1"}}));
  // The hash runs over 9:Start.wpd3:abc10:VelCFG.wpd1:1. A new value here means that pages already
  // published would lose sight of their saved state once published again, so the code has to be
  // put back, not this number.
  EXPECT_EQ(world.substr(7, 16), "789a7ecfb802aed1");
}

TEST(MakePage, RefusesATemplateThatIsNoPlayerPage) {
  // The three templates have no marks at all, the world mark twice, and no title mark.
  EXPECT_FALSE(MakePage("<html>no marks</html>", "w", {}));
  EXPECT_FALSE(MakePage("@@VELLUMARK_TITLE@@ @@VELLUMARK_WORLD@@ @@VELLUMARK_WORLD@@", "w", {}));
  EXPECT_FALSE(MakePage("@@VELLUMARK_WORLD@@", "w", {}));
}

TEST(DownloadName, KeepsOnlyCharactersSafeInAFileName) {
  // Bytes are replaced one by one, so é, two bytes in UTF-8, becomes two underscores. The last
  // resort "world" appears for the name of dots and for the empty one.
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"my-world_2.0", "my-world_2.0"},
      {"my world", "my_world"},
      {"caf\xc3\xa9", "caf__"},
      {"..", "world"},
      {"", "world"},
      {"a/b", "a_b"},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadName(c.folder), c.name) << c.folder;
}

TEST(PageFiles, TakesEveryWpdFileInByteOrder) {
  MemoryDisk disk;
  // The names are put in unsorted. notes.txt and a.wpd.bak must drop out, the second because .wpd
  // is not at its end.
  for (const char* name :
       {"Start.wpd", "notes.txt", "VelCFG.wpd", "OLD.WPD", "a.wpd.bak", "x.Wpd"}) {
    disk.Put(name, std::string("content of ") + name);
  }
  std::vector<std::string> unreadable;
  const std::vector<PageFile> files = PageFiles(disk, unreadable);
  std::vector<std::string> names;
  for (const PageFile& f : files) {
    names.push_back(f.name);
    EXPECT_EQ(f.bytes, "content of " + f.name);
  }
  // Capitals come before small letters in byte order, which puts x.Wpd last.
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.WPD", "Start.wpd", "VelCFG.wpd", "x.Wpd"}));
  EXPECT_TRUE(unreadable.empty());
}

}  // namespace
}  // namespace vellumark::world

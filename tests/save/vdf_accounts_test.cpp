// The login file rules, as tables over files in Steam's own layout.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "core/save_manager/save_manager.h"
#include "support/save_fixture.h"

namespace {

using tessera::SaveManager;
using tessera::test::login_file;

struct Account {
    std::string steam_id, name, account_name;
    bool most_recent = false;
};

struct AccountCase {
    const char* what;
    std::string file;
    std::vector<Account> accounts;
    std::string most_recent;
    const char* console = "";  // a console line that must appear
};

constexpr char A[] = "76561198000000001";
constexpr char B[] = "76561198000000002";
constexpr char C[] = "76561198000000003";

const std::vector<AccountCase> ACCOUNT_CASES = {
    {"two accounts, the second marked",
     login_file({{A,
                  {{"AccountName", "alice_login"},
                   {"PersonaName", "Alice"},
                   {"RememberPassword", "1"},
                   {"MostRecent", "0"},
                   {"Timestamp", "1735600000"}}},
                 {B,
                  {{"AccountName", "bob_login"},
                   {"PersonaName", "Bob"},
                   {"MostRecent", "1"},
                   {"Timestamp", "1735500000"}}}}),
     {{A, "Alice", "alice_login", false}, {B, "Bob", "bob_login", true}},
     B},
    {"both marked: the first in file order",
     login_file({{A, {{"PersonaName", "Alice"}, {"MostRecent", "1"}}},
                 {B, {{"PersonaName", "Bob"}, {"MostRecent", "1"}}}}),
     {{A, "Alice", "", true}, {B, "Bob", "", true}},
     A},
    {"none marked: the latest login time stamp",
     login_file({{A, {{"PersonaName", "Alice"}, {"Timestamp", "1735500000"}}},
                 {B, {{"PersonaName", "Bob"}, {"Timestamp", "1735600000"}}},
                 {C, {{"PersonaName", "Carol"}, {"Timestamp", "not a number"}}}}),
     {{A, "Alice", ""}, {B, "Bob", ""}, {C, "Carol", ""}},
     B},
    {"none marked and no time stamps: the first",
     login_file(
         {{A, {{"PersonaName", "Alice"}, {"MostRecent", "true"}}}, {B, {{"PersonaName", "Bob"}}}}),
     {{A, "Alice", ""}, {B, "Bob", ""}},
     A},
    {"names fall back to the account name, then to the ID; an empty persona name counts",
     login_file({{A, {{"AccountName", "alice_login"}}},
                 {B, {{"RememberPassword", "1"}}},
                 {C, {{"AccountName", "carol_login"}, {"PersonaName", ""}}}}),
     {{A, "alice_login", "alice_login"}, {B, B, ""}, {C, "", "carol_login"}},
     A},
    {"keys in any case, as newer clients write them",
     "\"Users\"\n{\n\t\"" + std::string(A) +
         "\"\n\t{\n\t\t\"accountname\"\t\t\"alice_login\"\n\t\t\"personaname\"\t\t\"Alice\"\n"
         "\t\t\"mostrecent\"\t\t\"1\"\n\t}\n}\n",
     {{A, "Alice", "alice_login", true}},
     A},
    {"escaped quotes and backslashes in a persona name; other backslashes stay",
     login_file({{A, {{"PersonaName", R"(say \"hi\" \\o/ C:\dir)"}}}}),
     {{A, R"(say "hi" \o/ C:\dir)", ""}},
     A},
    {"a later pair replaces the earlier one, whatever its case",
     login_file({{A, {{"PersonaName", "old"}, {"personaname", "new"}}}}),
     {{A, "new", ""}},
     A},
    {"comments, blank lines, CRLF line ends, stray indentation and trailing text",
     "// written by Steam\r\n\r\n\"users\"\r\n{\r\n   // an account\r\n  \"" + std::string(A) +
         "\"\r\n\r\n\t{\r\n\t\t\"PersonaName\" \t \"Alice\"  // the name\r\n\t}\r\n}\r\n",
     {{A, "Alice", ""}},
     A},
    {"an account's key and brace on one line: its entries land in \"users\"",
     "\"users\"\n{\n\t\"" + std::string(B) + "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Bob\"\n\t}\n\t\"" +
         A + "\" {\n\t\t\"PersonaName\"\t\t\"Alice\"\n\t}\n\t\"" + C +
         "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Carol\"\n\t}\n}\n",
     {{B, "Bob", ""}},
     B},
    {"\"users\" and its brace on one line: no accounts",
     "\"users\" {\n\t\"" + std::string(A) + "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Alice\"\n\t}\n}\n",
     {},
     ""},
    {"unbalanced braces: extra closing ones are ignored, missing ones forgiven",
     "}\n}\n\"users\"\n{\n\t\"" + std::string(A) +
         "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Alice\"\n\t}\n}\n}\n" + "\"users\"\n{\n\t\"" + B +
         "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Bob\"\n",
     {{B, "Bob", ""}},
     B},
    {"a brace without a pending key opens nothing",
     "\"users\"\n{\n{\n\t\"" + std::string(A) +
         "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Alice\"\n\t}\n}\n",
     {{A, "Alice", ""}},
     A},
    {"entries that are plain text, and unterminated quotes, are skipped",
     "\"users\"\n{\n\t\"" + std::string(A) + "\"\t\t\"just text\"\n\t\"" + B + "\n\t\"" + C +
         "\"\n\t{\n\t\t\"PersonaName\"\t\t\"Carol\n\t\t\"AccountName\"\t\t\"carol\"\n\t}\n}\n",
     {{C, "carol", "carol"}},
     C},
    {"a block with many keys: the same rules",
     [] {
         std::string keys;
         for (int i = 0; i < 40; ++i) {
             keys += "\t\t\"Key" + std::to_string(i) + "\"\t\t\"" + std::to_string(i) + "\"\n";
         }
         return "\"users\"\n{\n\t\"" + std::string(A) +
                "\"\n\t{\n\t\t\"personaname\"\t\t\"old\"\n" + keys +
                "\t\t\"PERSONANAME\"\t\t\"new\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n";
     }(),
     {{A, "new", "", true}},
     A},
    {"a \"users\" entry that is plain text",
     "\"users\"\t\t\"nobody\"\n",
     {},
     "",
     "[错误] 解析Steam用户信息失败"},
    {"no \"users\" entry", "\"config\"\n{\n}\n", {}, ""},
    {"an empty file", "", {}, ""},
    {"invalid UTF-8 bytes are dropped",
     login_file({{A,
                  {{"PersonaName",
                    "\xff\xfe"
                    "Al\xc3ice \xe5\xbc\xa0\xe4\xb8\x89\xed\xa0\x80"}}}}),
     {{A, "Alice 张三", ""}},
     A},
    {"Steam IDs that are not digits are skipped",
     login_file({{R"(..\..\x)", {{"PersonaName", "Mallory"}}},
                 {"../../x", {{"PersonaName", "Mallory"}}},
                 {"7656119800000000x", {{"PersonaName", "Mallory"}}},
                 {"", {{"PersonaName", "Mallory"}}},
                 {" 76561198000000009", {{"PersonaName", "Mallory"}}},
                 {"\xef\xbc\x97\xef\xbc\x96", {{"PersonaName", "Mallory"}}},
                 {A, {{"PersonaName", "Alice"}}}}),
     {{A, "Alice", ""}},
     A,
     "[警告] 跳过不是数字的Steam ID: ../../x"},
};

class LoginFileTest : public tessera::test::SaveStoreTest {};

TEST_F(LoginFileTest, AccountsFollowTheFileRules) {
    for (const AccountCase& c : ACCOUNT_CASES) {
        SCOPED_TRACE(c.what);
        write_login_file(c.file);
        testing::internal::CaptureStdout();
        SaveManager store(steam_dir().string());
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(c.console), std::string::npos) << console;

        std::vector<Account> read;
        for (const auto& [steam_id, user] : store.get_users()) {
            read.push_back({steam_id, user.name, user.account_name, user.most_recent});
        }
        ASSERT_EQ(read.size(), c.accounts.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].steam_id, c.accounts[i].steam_id);
            EXPECT_EQ(read[i].name, c.accounts[i].name);
            EXPECT_EQ(read[i].account_name, c.accounts[i].account_name);
            EXPECT_EQ(read[i].most_recent, c.accounts[i].most_recent);
        }
        EXPECT_EQ(store.get_most_recent_user(), c.most_recent);
    }
}

TEST_F(LoginFileTest, FilesOfSeveralMegabytesAreRead) {
    // Many accounts, then blocks nested far deeper than any real file.
    std::string many = "\"users\"\n{\n";
    for (int i = 0; i < 20000; ++i) {
        many += "\t\"" + std::to_string(76561198000000000LL + i) +
                "\"\n\t{\n\t\t\"AccountName\"\t\t\"login" + std::to_string(i) +
                "\"\n\t\t\"PersonaName\"\t\t\"Player " + std::to_string(i) +
                "\"\n\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"MostRecent\"\t\t\"" +
                (i == 12345 ? "1" : "0") + "\"\n\t\t\"Timestamp\"\t\t\"1735600000\"\n\t}\n";
    }
    many += "}\n";
    ASSERT_GT(many.size(), 3u << 20);
    write_login_file(many);
    SaveManager store(steam_dir().string());
    ASSERT_EQ(store.get_users().size(), 20000u);
    EXPECT_EQ(store.get_users()[12345].second.name, "Player 12345");
    EXPECT_EQ(store.get_most_recent_user(), std::to_string(76561198000000000LL + 12345));

    // Deep enough that tearing the tree down recursively would overflow the stack.
    std::string deep;
    for (int i = 0; i < 300000; ++i) {
        deep += "\"a\"\n{\n";
    }
    write_login_file(deep);
    store.set_steam_path(steam_dir().string());
    EXPECT_TRUE(store.get_users().empty());
}

TEST_F(LoginFileTest, AnUnreadableOrHugeLoginFileLeavesNoAccounts) {
    const std::filesystem::path file = steam_dir() / "config" / "loginusers.vdf";
    // A folder where the file belongs cannot be read as one.
    std::filesystem::create_directories(file);
    const auto huge = [&] {
        std::filesystem::remove(file);
        write_login_file(login_file({{A, {{"PersonaName", "Alice"}}}}));
        std::filesystem::resize_file(file, 17u << 20);  // sparse: cheap to make
    };
    for (const auto& [what, prepare, reason] :
         {std::tuple<const char*, std::function<void()>, std::string>{"a folder", [] {}, ""},
          {"17 MiB", huge, "文件过大 (17825792 字节)"}}) {
        SCOPED_TRACE(what);
        prepare();
        testing::internal::CaptureStdout();
        SaveManager store(steam_dir().string());
        EXPECT_NE(
            testing::internal::GetCapturedStdout().find("[错误] 解析Steam用户信息失败: " + reason),
            std::string::npos);
        EXPECT_TRUE(store.get_users().empty());
        EXPECT_EQ(store.get_most_recent_user(), "");
    }
}

}  // namespace

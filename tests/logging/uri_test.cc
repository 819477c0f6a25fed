// Resource addresses: every part of the text, query parameters, percent
// decoding, the credential placeholders, and the process settings table.
#include "logging/uri.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "logging/process_settings.h"
#include "test_writers.h"

namespace {

// The parts of a URI as "scheme|user|password|host|port|path|query|fragment".
std::string partsOf(const Uri& uri) {
  return uri.scheme + "|" + uri.user + "|" + uri.password + "|" + uri.host + "|" + uri.port + "|" +
         uri.path + "|" + uri.query + "|" + uri.fragment;
}

std::string userAndPassword(const Uri& uri) { return uri.user + ":" + uri.password; }

TEST(UriParsing, SplitsEveryPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"console://stdout", "console|||stdout||||"},
      {"file:///D:/logs/app.log", "file|||||D:/logs/app.log||"},
      {"file:///var/log/zeb/", "file|||||/var/log/zeb||"},
      {"http:///D:/x", "http|||||/D:/x||"},  // drive rule is file-only
      {"file://../logs/app.log", "file|||||../logs/app.log||"},
      {"file://logs/app.log", "file|||logs||/app.log||"},
      {"mysql://zeb:pw@[fe80::1]:3306/customers", "mysql|zeb|pw|fe80::1|3306|/customers||"},
      {"mysql://[::1/db", "mysql|||::1||/db||"},
      {"oci://u:p:q@host:1521:x/db", "oci|u|p:q|host|1521:x|/db||"},
      {"x://h/p?a=1#frag#more", "x|||h||/p|a=1|frag#more"},
      {"x://h/p#not-a-fragment", "x|||h||/p#not-a-fragment||"},
      {"just-a-name/with@at?q=1", "|||||||"},  // no colon: only the text
  };
  for (const auto& [text, parts] : cases) {
    const Uri uri(text);
    EXPECT_EQ(uri.text, text);
    EXPECT_EQ(partsOf(uri), parts) << text;
    if (!uri.password.empty()) {
      EXPECT_EQ(maskUriPasswords(text).find(uri.password), std::string::npos) << text;
    }
  }
}

TEST(UriPasswordMask, HidesEveryPasswordInAText) {
  const std::pair<const char*, const char*> cases[] = {
      {"file://user:secret@/var/log/app.log", "file://user:****@/var/log/app.log"},
      {"file:user:secret@host/app.log", "file:user:****@host/app.log"},
      {"Got config line: file://u:p@x@h/y?a=1 *.*", "Got config line: file://u:****@h/y?a=1 *.*"},
      {"a://u:x@h b://v:y@h\tc://w@h:z@h", "a://u:****@h b://v:****@h\tc://w@h:****@h"},
      {"mysql://ZEBUSER:ZEBPASSWD@db/zeb", "mysql://ZEBUSER:ZEBPASSWD@db/zeb"},
      {"file://u:@h/x file://u@h/x file://h/a:b@c.log", nullptr},
      {"file://./u:p@x.log http://h/x?u:p@q no uri: here", nullptr},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(maskUriPasswords(text), shown != nullptr ? shown : text) << text;
  }
}

TEST(UriParsing, DecodesQueryParameters) {
  using Params = std::map<std::string, std::string>;
  const std::pair<const char*, Params> cases[] = {
      {"x://h?a=1;b=2&c", {{"a", "1"}, {"b", "2"}}},
      {"x://h?=1&a=&b=x=y", {{"a", ""}}},  // no name, empty value, two "="
      {"x://h?a=1&a=2", {{"a", "2"}}},
      {"x://h?k=%41%4%zz%", {{"k", "A%4%zz%"}}},
      {"x://h?%6Bey=a+b%20c", {{"key", "a+b c"}}},
      {"no-colon?a=1", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Uri(text).params, expected) << text;
  }
  EXPECT_EQ(percentDecode("%2f%2F%"), "//%");
}

// The credential mode is read once per process; each test starts it over.
class UriCredentials : public ::testing::Test {
 protected:
  void SetUp() override { resetUriCredentialStateForTesting(); }
  void TearDown() override {
    zeb_test::unsetEnvironment("ZEBDBURI");
    zeb_test::unsetEnvironment("ZEBUSER");
    zeb_test::unsetEnvironment("ZEBPASSWD");
    resetUriCredentialStateForTesting();
  }
};

TEST_F(UriCredentials, DatabaseSchemesTakePlaceholdersFromTheEnvironment) {
  zeb_test::setEnvironment("ZEBUSER", "alice");
  zeb_test::setEnvironment("ZEBPASSWD", "pw");
  for (const char* scheme : {"db2", "oci", "mssql", "mysql"}) {
    EXPECT_EQ(userAndPassword(Uri(std::string(scheme) + "://ZEBUSER:ZEBPASSWD@db/x")), "alice:pw")
        << scheme;
  }
  EXPECT_EQ(userAndPassword(Uri("ftp://ZEBUSER:ZEBPASSWD@db/x")), "ZEBUSER:ZEBPASSWD");
  EXPECT_EQ(userAndPassword(Uri("mysql://bob:secret@db/x")), "bob:secret");
}

TEST_F(UriCredentials, WithDatabaseUriConflictsAreWarnedOncePerProcess) {
  zebtest::TestLogger test("record://r *.*");
  zeb_test::setEnvironment("ZEBDBURI", "mysql://db/x");
  zeb_test::setEnvironment("ZEBUSER", "alice");
  zeb_test::setEnvironment("ZEBPASSWD", "pw");
  resetUriCredentialStateForTesting();  // the logger's own load read the mode already

  // Every scheme in this mode.
  EXPECT_EQ(userAndPassword(Uri("file://ZEBUSER:ZEBPASSWD@host/p")), "alice:pw");
  EXPECT_TRUE(test.recorded().texts().empty());

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(userAndPassword(Uri("mysql://bob:secret@db/x")), "bob:secret");
  }
  const std::vector<std::string> expected = {
      "Environment variable ZEBUSER is in conflict with ZEBDBURI.  Defaulting to ZEBDBURI.",
      "Environment variable ZEBPASSWD is in conflict with ZEBDBURI.  Defaulting to ZEBDBURI.",
  };
  EXPECT_EQ(test.recorded().texts(), expected);
  for (const auto& line : test.recorded().lines()) EXPECT_EQ(line.levelName, "WARN");
}

TEST_F(UriCredentials, MissingVariablesEmptyThePlaceholdersAndTheModeIsReadOnce) {
  // Mode 0: the missing variables fill in.
  EXPECT_EQ(userAndPassword(Uri("mysql://ZEBUSER:ZEBPASSWD@db/x")), ":");
  zeb_test::setEnvironment("ZEBDBURI", "mysql://db/x");
  const Uri second("mysql://ZEBUSER@db/x");  // still mode 0
  EXPECT_EQ(second.user, "");
}

// The module name a setting gives is seen through the event writer (event_writer_test.cc).
TEST(ProcessSettings, MissingOneEmptiesTheValue) {
  std::string value = "stale";
  EXPECT_FALSE(getProcessSetting("ZEB_TEST_NEVER_SET", value));
  EXPECT_EQ(value, "");
}

}  // namespace

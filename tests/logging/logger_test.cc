// Message dispatch (filtering, serving each writer once, the source label, level
// names, time stamps, writer failures, the configuration file watch); loading
// configurations (the line grammar, filters, the all-or-nothing replacement,
// configuration files, the loader's own reports); and resource addresses (every part
// of the text, query parameters, percent decoding, the credential placeholders, the
// process settings table).
#include "logging/logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "common/datetime.h"
#include "logging/process_settings.h"
#include "logging/uri.h"
#include "test_checks.h"
#include "test_writers.h"

namespace {

using zebtest::ScratchDirectory;
using zebtest::TestClock;
using zebtest::TestLogger;

// Each writer a message is admitted to writes it once, however many masks admit it.
TEST(LoggerDispatch, FiltersByLevelAndExactModuleAndServesEachWriterOnce) {
  // A configuration, a message's source and level, and how many writers wrote it.
  const std::tuple<const char*, const char*, uint32_t, size_t> cases[] = {
      {"record://r *.ERR", "db", kLevelError, 1},
      {"record://r *.ERR", "db", kLevelWarning, 0},
      {"record://r db.ERR", "db", kLevelError, 1},
      {"record://r db.ERR", "Db", kLevelError, 0},  // module names are case-sensitive
      {"record://r db.ERR", "db.pool", kLevelError, 0},
      {"record://r zebhost.WARN", "", kLevelWarning, 1},  // empty source: the logger's name
      {"record://r $MODULE_NAME.ERR", "other", kLevelError, 0},
      {"record://r $NODE_NAME.ERR", "zebhost", kLevelError, 1},
      {"record://r *.ERR;*.WARN", "db", kLevelWarning, 1},
      {"record://r *.ERR;*.*", "db", kLevelError, 1},    // two global masks admit the message
      {"record://r *.*;db.ERR", "db", kLevelError, 1},   // served globally, skipped per module
      {"record://r db.ERR;db.*", "db", kLevelError, 1},  // two masks of one module
      {"record://r db.*\nrecord://r db.*", "db", kLevelError, 2},  // the same URI twice
  };
  for (const auto& [config, source, level, written] : cases) {
    TestLogger test(config);
    test.log(source, level, "probe");
    std::set<int> writers;
    for (const auto& line : test.recorded().lines()) writers.insert(line.writerId);
    EXPECT_EQ(test.recorded().texts(), std::vector<std::string>(written, "probe"))
        << config << " source [" << source << "] level " << level;
    EXPECT_EQ(writers.size(), written) << config;
  }
}

TEST(LoggerDispatch, SourceLabelCarriesModuleThreadAndTagAndLevelName) {
  TestLogger test("record://r *.*");
  const std::string thread = std::to_string(cmn::currentThreadNumber());

  test.log("logger", kLevelError, "plain");
  test.log("", 1u << 20, "unnamed, odd level");
  LogMessage tagged;
  tagged.reset("db", kLevelWarning);
  tagged.tag = "tx42";
  tagged.appendFormatted("%s", "tagged");
  test.logger.log(tagged);
  const std::vector<std::string> expected = {"[logger:" + thread + "] ERR: plain",
                                             "[zebhost:" + thread + "] UNKNOWN: unnamed, odd level",
                                             "[db:" + thread + ":tx42] WARN: tagged"};
  EXPECT_EQ(test.recorded().shown(), expected);
}

TEST(LoggerDispatch, CallersTimeIsKeptAndMissingTimeIsStampedOnlyWhenWritten) {
  TestLogger test("record://r *.ERR");

  LogMessage stamped;
  stamped.reset("db", kLevelError);
  stamped.time = cmn::DateTime(1000000000123);
  stamped.lines.push_back("stamped");
  test.logger.log(stamped);
  std::string expected;
  cmn::formatDateTime(cmn::DateTime(1000000000123), expected);
  ASSERT_EQ(test.recorded().lines().size(), 1u);
  EXPECT_EQ(test.recorded().lines()[0].timeStamp, expected);
  EXPECT_EQ(stamped.time.milliseconds(), 1000000000123);

  // Filtered out: no writer served, so no time was needed.
  const LogMessage dropped = test.log("db", kLevelWarning, "dropped");
  EXPECT_FALSE(dropped.time.isValid());
  const LogMessage written = test.log("db", kLevelError, "written");
  EXPECT_TRUE(written.time.isValid());
}

TEST(LoggerDispatch, EveryWriterIsTriedAndTheLastFailureIsThrown) {
  TestLogger test("fail://first *.*\nrecord://r *.*\nfail://second *.*");
  const auto failure =
      zeb_test::Thrown<TarnLog_Exception>([&] { test.log("db", kLevelError, "survives"); });
  ASSERT_TRUE(failure);
  EXPECT_STREQ(failure->what(), "writer second failed");
  EXPECT_EQ(failure->component, "LOG");
  EXPECT_EQ(failure->entryCount, 1);
  EXPECT_EQ(test.recorded().texts(), std::vector<std::string>{"survives"});
}

TEST(LoggerDispatch, OtherExceptionLeavesAtOnceAndReleasesTheLock) {
  TestLogger test("fail://plain *.*\nrecord://r *.*");
  EXPECT_THROW(test.log("db", kLevelError, "lost"), std::runtime_error);
  EXPECT_TRUE(test.recorded().texts().empty());
  // A lock left held for reading would make this wait for ever.
  EXPECT_TRUE(test.logger.loadConfig("record://r *.*"));
}

// Exceptions reach it too (tarn_exception_test.cc).
TEST(ProcessLogger, WarningsReachTheInstalledLogger) {
  TestLogger test("record://r *.*");
  logWarning("disk %d%% full", 93);
  EXPECT_EQ(test.recorded().shown(),
            std::vector<std::string>{"[" + zebtest::labelOf("zebhost") + "] WARN: disk 93% full"});
}

TEST(LogMessageBuilding, ResetKeepsTagAndTimeAndLongLinesAreCut) {
  LogMessage message;
  message.tag = "t";
  message.time = cmn::DateTime(5);
  message.reset("a", kLevelError).appendFormatted("%d", 1);
  message.reset("b", kLevelWarning);
  EXPECT_EQ(std::tuple(message.lines.size(), message.source, message.level, message.tag,
                       message.time.milliseconds()),
            std::tuple(0u, "b", kLevelWarning, "t", 5));

  const std::string longText(5000, 'x');
  message.appendFormatted("%s", longText.c_str());
  ASSERT_EQ(message.lines.size(), 1u);
  EXPECT_EQ(message.lines[0], std::string(4095, 'x'));
}

// The configuration file watch runs on message time, so a test moves a clock
// instead of waiting a minute.
class LoggerWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    configFile = scratch.file("logger.cfg");
    zebtest::writeFile(configFile, "record://r *.*\n");
    zebtest::setModifiedTime(configFile, 1000);
    ASSERT_TRUE(test.logger.loadConfigFile(configFile));
    EXPECT_EQ(test.logger.configModified, 1000);
    EXPECT_TRUE(test.recorded().contains("Successfully loaded config file " + configFile));
    test.recorded().clear();
  }

  // Rewrites the watched file and gives it a new modification time.
  void rewrite(const std::string& text, int64_t modifiedSeconds) {
    zebtest::writeFile(configFile, text);
    zebtest::setModifiedTime(configFile, modifiedSeconds);
  }

  // A message without lines, of the given time if valid: it is never written but
  // still looks at the file.
  void touchLogger(cmn::DateTime time = cmn::DateTime()) {
    LogMessage empty;
    empty.reset("db", kLevelError).time = time;
    test.logger.log(empty);
  }

  TestClock clock;
  ScratchDirectory scratch;
  TestLogger test;
  std::string configFile;
};

TEST_F(LoggerWatch, ChangedFileIsReloadedOnlyAfterAMinuteOfMessageTime) {
  rewrite("record://r *.ERR\n", 2000);
  clock.advance(60000);  // not more than a minute yet
  touchLogger();
  EXPECT_EQ(test.logger.configText, "record://r *.*\n");

  // The caller's message time counts, not the clock's, which is not past the minute yet.
  touchLogger(cmn::DateTime(clock.now() + 1));
  EXPECT_EQ(test.logger.configText, "record://r *.ERR\n");
  EXPECT_EQ(test.logger.configPath, configFile);
  EXPECT_EQ(test.logger.configModified, 2000);
  test.recorded().clear();
  test.log("db", kLevelWarning, "filtered by the new configuration");
  EXPECT_TRUE(test.recorded().texts().empty());
}

TEST_F(LoggerWatch, DeletedFileIsReportedAndTheConfigurationStays) {
  std::filesystem::remove(configFile);
  clock.advance(60001);
  test.log("db", kLevelError, "still written");
  EXPECT_TRUE(test.recorded().contains("Failed to stat logger config file: " + configFile));
  EXPECT_TRUE(test.recorded().contains("still written"));
  EXPECT_EQ(test.logger.configText, "record://r *.*\n");

  // The next look comes a minute later, not with every message.
  test.recorded().clear();
  clock.advance(1000);
  test.log("db", kLevelError, "again");
  EXPECT_EQ(test.recorded().texts(), std::vector<std::string>{"again"});
}

TEST_F(LoggerWatch, InvalidFileIsRetriedAtEachCheckUntilCorrected) {
  rewrite("record://r *.NOSUCHLEVEL\n", 2000);
  for (int check = 0; check < 2; ++check) {
    test.recorded().clear();
    clock.advance(60001);
    test.log("db", kLevelError, "flows");
    EXPECT_TRUE(test.recorded().contains("Failed to load new config file " + configFile))
        << "check " << check;
    EXPECT_TRUE(test.recorded().contains("flows"));
    EXPECT_EQ(test.logger.configModified, 1000);
  }
  rewrite("record://r *.WARN\n", 3000);
  clock.advance(60001);
  touchLogger();
  EXPECT_EQ(test.logger.configText, "record://r *.WARN\n");
  EXPECT_EQ(test.logger.configModified, 3000);
}

TEST_F(LoggerWatch, DirectLoadStopsTheWatch) {
  ASSERT_TRUE(test.logger.loadConfig("record://r *.*"));
  EXPECT_TRUE(test.logger.configPath.empty());
  rewrite("record://r *.ERR\n", 2000);
  clock.advance(60001);
  touchLogger();
  EXPECT_EQ(test.logger.configText, "record://r *.*");
}

TEST(LoggerConfig, EmptyOrCommentOnlyTextLeavesNoWriters) {
  const char* texts[] = {"", "# nothing here\n   # indented comment\n\t\n"};
  for (const char* text : texts) {
    TestLogger test("record://r *.*");
    EXPECT_TRUE(test.logger.loadConfig(text)) << "[" << text << "]";
    EXPECT_TRUE(test.logger.writers.empty());
    EXPECT_TRUE(test.logger.globalFilters.empty());
    test.recorded().clear();
    test.log("db", kLevelCritical, "dropped");
    EXPECT_TRUE(test.recorded().texts().empty()) << "[" << text << "]";
  }
}

TEST(LoggerConfig, InvalidLineRejectsTheWholeTextWithItsReport) {
  // A bad line, the loader's report of it, and what the caller is told (nullptr: not checked).
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"record://r", "Invalid config line: record://r",
       "line 2: expected 2 fields (a writer URI and a filter list), found 1 in [record://r]"},
      {"record://r\t*.*  extra", "Invalid config line: record://r\t*.*  extra", nullptr},
      {"nosuch://x *.*", "Unknown log type [nosuch] for config line: nosuch://x *.*",
       "line 2: no writer for the scheme [nosuch] (known: console, event, fail, file, record) in "
       "[nosuch://x *.*]"},
      {"noscheme *.*", "Unknown log type [] for config line: noscheme *.*", nullptr},
      {"record://r *", "Invalid filter: record://r *",
       "line 2: filter [*] is not MODULE.LEVEL in [record://r *]"},
      {"record://r *.NOPE", "Invalid filter: record://r *.NOPE",
       "line 2: unknown level [NOPE] in filter [*.NOPE] in [record://r *.NOPE]"},
      {"record://r ;;", "Invalid filter: record://r ;;", "line 2: no filter in [record://r ;;]"},
      // Lines reach terminals: passwords masked, control bytes and bad UTF-8 escaped.
      {"record://u:pw@r *.NOPE", "Invalid filter: record://u:****@r *.NOPE",
       "line 2: unknown level [NOPE] in filter [*.NOPE] in [record://u:****@r *.NOPE]"},
      {"record://\x1b]0;x\x07 *.* x\xc2\x9b\xc3\xbc",
       "Invalid config line: record://\\x1B]0;x\\x07 *.* x\\xC2\\x9B\xc3\xbc", nullptr},
      {"\xff\xe0\x80://r *.*",
       "Unknown log type [\\xFF\\xE0\\x80] for config line: \\xFF\\xE0\\x80://r *.*", nullptr},
  };
  for (const auto& [line, report, told] : cases) {
    TestLogger test("record://current *.*");
    // The valid lines around the bad one: the one before it is created, never opened,
    // and deleted; the one after it is never created.
    const std::string text = std::string("record://a *.*\n") + line + "\nrecord://b *.*\n";
    std::string why;
    EXPECT_FALSE(test.logger.loadConfig(text, &why)) << line;
    EXPECT_TRUE(test.recorded().contains(report)) << line;
    if (told != nullptr) {
      EXPECT_EQ(why, told);
    }
    EXPECT_EQ(test.logger.configText, "record://current *.*") << line;
    const zebtest::Recording& r = test.recorded();
    EXPECT_EQ(std::tuple(r.created.load(), r.opened.load(), r.destroyed.load()),
              std::tuple(2, 1, 1))
        << line;
    ASSERT_EQ(test.logger.writers.size(), 1u);
  }
}

TEST(LoggerConfig, ParsesFilterLists) {
  TestLogger test;
  const std::pair<const char*, FilterList> cases[] = {
      {"*.ERR", {{"", kLevelError}}},
      {".WARN", {{"", kLevelWarning}}},
      {"*.*", {{"", 0xFFFFFFFFu}}},
      {"*.!DBUG", {{"", ~kLevelProgress}}},
      {"a.b.ERR", {{"a.b", kLevelError}}},
      {";db.CRIT;;*.INFO;", {{"db", kLevelCritical}, {"", kLevelInformation}}},
  };
  for (const auto& [text, expected] : cases) {
    FilterList parsed;
    EXPECT_TRUE(parseFilter(test.logger, text, parsed)) << text;
    EXPECT_EQ(parsed, expected) << text;
  }
  const char* invalid[] = {"", ";", "ERR", "*.", "*.NOPE", "*.!", "*.ERR;bad", "db.!NOPE", "*.err"};
  for (const char* text : invalid) {
    FilterList parsed;
    EXPECT_FALSE(parseFilter(test.logger, text, parsed)) << text;
  }
}

TEST(LoggerConfig, ReplacementClosesOldWritersAndOpensNewOnes) {
  TestLogger test;
  ASSERT_TRUE(test.logger.loadConfig("record://a *.*\nrecord://b *.ERR"));
  EXPECT_EQ(test.recorded().opened, 2);
  ASSERT_TRUE(test.logger.loadConfig("record://c db.WARN"));
  EXPECT_EQ(test.recorded().closed, 2);
  EXPECT_EQ(test.recorded().destroyed, 2);
  EXPECT_EQ(test.recorded().opened, 3);
  EXPECT_TRUE(test.logger.globalFilters.empty());
  ASSERT_EQ(test.logger.moduleFilters.count("db"), 1u);
  EXPECT_EQ(test.logger.moduleFilters.at("db").at(kLevelWarning), std::vector<uint32_t>{0});

  test.logger.clear();
  EXPECT_TRUE(test.logger.writers.empty());
  EXPECT_TRUE(test.logger.moduleFilters.empty());
  EXPECT_EQ(test.recorded().closed, 3);
}

TEST(LoggerConfig, ProgressGoesThroughTheOldConfigurationThenTheNew) {
  TestLogger test("record://r *.*");
  ASSERT_TRUE(test.logger.loadConfig("record://r *.!DBUG"));
  EXPECT_TRUE(test.recorded().contains("Got config line: record://r *.!DBUG"));
  EXPECT_FALSE(test.recorded().contains("Successfully loaded new config"));

  test.recorded().clear();
  ASSERT_TRUE(test.logger.loadConfig("record://r *.*"));
  EXPECT_FALSE(test.recorded().contains("Got config line: record://r *.*"));
  EXPECT_TRUE(test.recorded().contains("Successfully loaded new config"));
  const std::string prefix = "[" + zebtest::labelOf("logger") + "] DBUG: ";
  for (const std::string& line : test.recorded().shown())
    EXPECT_TRUE(line.starts_with(prefix)) << line;
}

TEST(LoggerConfig, FailingWriterInForceDoesNotBlockItsReplacement) {
  TestLogger test("fail://broken *.*");
  EXPECT_TRUE(test.logger.loadConfig("record://r *.*"));
  test.log("db", kLevelError, "after repair");
  EXPECT_TRUE(test.recorded().contains("after repair"));
}

TEST(LoggerConfig, DefaultTextWritesEverythingButDebugToStandardOutput) {
  TestLogger test;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(test.logger.loadConfig(kDefaultLoggerConfig));
  test.log("db", kLevelProgress, "debug");
  test.log("db", kLevelError, "error");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(zeb_test::Holds(out, "debug"));
  EXPECT_FALSE(zeb_test::Holds(out, "Successfully loaded new config"));
  EXPECT_TRUE(zeb_test::Holds(out, "] ERR: error\n"));
}

TEST(LoggerConfigFile, UnreadableOrInvalidFileKeepsTheCurrentConfigurationAndSaysWhy) {
  ScratchDirectory scratch;
  TestLogger test("record://r *.*");
  const std::string missing = scratch.file("missing.cfg");
  const std::string invalid = scratch.file("invalid.cfg");
  const std::string huge = scratch.file("huge.cfg");
  zebtest::writeFile(invalid, "# lines count from 1\n\n  \nrecord://r *.*\nrecord://r\n");
  zebtest::writeFile(huge, "#" + std::string(1 << 20, ' ') + "\n");
  const std::pair<std::string, std::string> cases[] = {
      {missing, "cannot read it: No such file or directory"},
      {scratch.path(), "cannot read it: Is a directory"},
      {huge, "cannot read it: File too large"},
  };
  for (const auto& [path, expected] : cases) {
    std::string why;
    EXPECT_FALSE(test.logger.loadConfigFile(path, &why));
    EXPECT_EQ(why, expected);
    EXPECT_TRUE(test.recorded().contains("Failed to open configuration file [" + path +
                                         "]. Retaining current config."));
  }
  std::string why;
  EXPECT_FALSE(test.logger.loadConfigFile(invalid, &why));
  EXPECT_EQ(why,
            "line 5: expected 2 fields (a writer URI and a filter list), found 1 in [record://r]");
  EXPECT_TRUE(test.recorded().contains("Failed to load new config file " + invalid));

  EXPECT_EQ(test.logger.configText, "record://r *.*");
  EXPECT_TRUE(test.logger.configPath.empty());
  EXPECT_EQ(test.logger.writers.size(), 1u);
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

// The password a database URI takes from ZEBPASSWD must not leak into any log
// line or exception text, whatever the loader and the writers report.
class EnvironmentPassword : public UriCredentials {
 protected:
  static constexpr const char* kSecret = "s3cret-Pa55";
  void SetUp() override {
    zeb_test::setEnvironment("ZEBUSER", "alice");
    zeb_test::setEnvironment("ZEBPASSWD", kSecret);
    UriCredentials::SetUp();
    test.logger.factories["mysql"] = &test.recordingFactory;
    ASSERT_TRUE(test.logger.loadConfig("record://r *.*"));
  }
  std::optional<TarnLog_Exception> logToTheFile() {
    return zeb_test::Thrown<TarnLog_Exception>([&] { test.log("db", kLevelError, "to the file"); });
  }
  void expectNoSecretLogged() {
    for (const auto& line : test.recorded().lines()) {
      EXPECT_FALSE(zeb_test::Holds(line.text, kSecret));
    }
  }
  TestLogger test;
};

TEST_F(EnvironmentPassword, NeverLoggedWhenFilledIn) {
  ASSERT_TRUE(
      test.logger.loadConfig("record://r *.*\nmysql://ZEBUSER:ZEBPASSWD@[::1]:3306/zeb *.ERR"));
  ASSERT_EQ(test.logger.writers.size(), 2u);
  EXPECT_EQ(test.logger.writers[1].uri.password, kSecret);
  EXPECT_FALSE(test.logger.loadConfig("mysql://ZEBUSER:ZEBPASSWD@db/zeb *.NOPE"));
  expectNoSecretLogged();
}

TEST_F(EnvironmentPassword, NeverLoggedInConflictWarningsOrWriterFailures) {
  zeb_test::setEnvironment("ZEBDBURI", "mysql://db/zeb");
  resetUriCredentialStateForTesting();
  ASSERT_TRUE(test.logger.loadConfig(
      "record://r *.*\nfile://ZEBUSER:ZEBPASSWD@/nonexistent-zeb-dir/x.log *.ERR\n"
      "mysql://bob:own@db/zeb *.ERR"));
  EXPECT_TRUE(test.recorded().contains(
      "Environment variable ZEBPASSWD is in conflict with ZEBDBURI.  Defaulting to ZEBDBURI."));
  const auto failure = logToTheFile();
  ASSERT_TRUE(failure) << "the file cannot be opened";
  EXPECT_FALSE(zeb_test::Holds(failure->what(), kSecret));
  expectNoSecretLogged();
}

TEST_F(EnvironmentPassword, LiteralOnesAreMaskedInEveryReport) {
  const std::string secret = kSecret;
  ASSERT_TRUE(test.logger.loadConfig("record://u:" + secret + "@r *.*\nfile:u:" + secret +
                                     "@missing-zeb-dir/app.log *.ERR"));
  EXPECT_TRUE(test.recorded().contains("Got config line: record://u:****@r *.*"));
  const auto failure = logToTheFile();
  ASSERT_TRUE(failure) << "the file cannot be opened";
  EXPECT_STREQ(failure->what(),
               "Failed to open log file: missing-zeb-dir\\app.logu:****@missing-zeb-dir\\app.log");
  expectNoSecretLogged();
}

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
  zeb_test::ExpectEach(cases, [](const char* text) { return Uri(text).params; });
  EXPECT_EQ(percentDecode("%2f%2F%"), "//%");
}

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

// The module name a setting gives is seen through the event writer (writers_test.cc).
TEST(ProcessSettings, MissingOneEmptiesTheValue) {
  std::string value = "stale";
  EXPECT_FALSE(getProcessSetting("ZEB_TEST_NEVER_SET", value));
  EXPECT_EQ(value, "");
}

}  // namespace

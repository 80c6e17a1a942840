#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "core/bankmaster.h"
#include "core/backup.h"
#include "core/datamodule.h"
#include "core/schema.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempdir.h"

using namespace pelanova;
using pelanova::test::readBytes;
using pelanova::test::ScriptedMessageBoxes;
using pelanova::test::TempDir;
using pelanova::test::writeBytes;

namespace {

void makeOwnDatabase(const std::string &path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sql::Database db;
    db.open(path, sql::Database::Mode::Create);
    schema::createOwnDatabase(db);
}

void makeBankMaster(const std::string &path)
{
    sql::Database db;
    db.open(path, sql::Database::Mode::Create);
    schema::createBankMaster(db);
}

// Runs the test body with the working folder set to dir, where the default
// paths of the external databases (relative names here) are looked for.
class InFolder
{
public:
    explicit InFolder(const std::filesystem::path &dir) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

} // namespace

TEST(Connections, PathsFollowTheExecutable)
{
    EXPECT_EQ(TDM1::settingsFileFor("/opt/p/pelanova"), "/opt/p/pelanova.ini");
    EXPECT_EQ(TDM1::ownDatabaseFor("/opt/p/pelanova"), "/opt/p/data/FBDB.db");
}

TEST(Connections, NothingFoundCreatesNothing)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string exe = dir.file("pelanova");
    TDM1 dm(exe);
    EXPECT_FALSE(dm.ADOConFurikomi.isOpen());
    EXPECT_FALSE(dm.ADOConLedra.isOpen());
    EXPECT_FALSE(dm.ADOConBank.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/FBDB.db")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pelanova.ini")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()), 0);
}

TEST(Connections, OwnDatabaseMustHoldTheTables)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string own = dir.file("data/FBDB.db");
    std::filesystem::create_directories(dir.file("data"));

    writeBytes(own, "this is a text file, not a database\n");
    EXPECT_FALSE(TDM1(dir.file("app.ini"), own, nullptr).ADOConFurikomi.isOpen());
    writeBytes(own, "");
    EXPECT_FALSE(TDM1(dir.file("app.ini"), own, nullptr).ADOConFurikomi.isOpen());
    EXPECT_EQ(readBytes(own), "") << "an empty file was given tables";

    std::filesystem::remove(own);
    makeOwnDatabase(own);
    TDM1 dm(dir.file("pelanova"));
    ASSERT_TRUE(dm.ADOConFurikomi.isOpen());
    dm.ADOConFurikomi.exec("DELETE FROM M_施設"); // writable
}

TEST(Connections, AnOlderOwnDatabaseGetsTheMergedLinesIndex)
{
    TempDir dir;
    const std::string own = dir.file("data/FBDB.db");
    makeOwnDatabase(own);
    auto hasIndex = [](const sql::Database &db) {
        auto st = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'IX_データ_口座'");
        return st.step();
    };
    {
        sql::Database db;
        db.open(own, sql::Database::Mode::ReadWrite);
        ASSERT_TRUE(hasIndex(db));
        EXPECT_EQ(db.schemaVersion(), schema::kSchemaVersion);
        // A database made before versions were kept.
        db.exec("DROP INDEX IX_データ_口座");
        db.setSchemaVersion(0);
    }
    TDM1 dm(dir.file("app.ini"), own, nullptr);
    ASSERT_TRUE(dm.ADOConFurikomi.isOpen());
    EXPECT_TRUE(hasIndex(dm.ADOConFurikomi));
    EXPECT_EQ(dm.ADOConFurikomi.schemaVersion(), schema::kSchemaVersion);
    EXPECT_EQ(dm.ownDatabaseProblem(), "");
}

TEST(Connections, ANewerOrBrokenOwnDatabaseStaysClosedAndSaysWhy)
{
    TempDir dir;
    const std::string own = dir.file("data/FBDB.db");
    makeOwnDatabase(own);
    {
        sql::Database db;
        db.open(own, sql::Database::Mode::ReadWrite);
        db.setSchemaVersion(99);
    }
    {
        TDM1 dm(dir.file("app.ini"), own, nullptr);
        EXPECT_FALSE(dm.ADOConFurikomi.isOpen());
        EXPECT_EQ(dm.ownDatabaseProblem(), "このデータベースは新しい版のプログラムで作られています（データベースの版 99、"
                                           "このプログラムの版 " + std::to_string(schema::kSchemaVersion)
                                               + "）。新しい版のプログラムでお使いください。");
        EXPECT_NE(restoreRefusal(own).find("新しい版のプログラムで作られています"), std::string::npos);
    }
    {
        sql::Database db;
        db.open(own, sql::Database::Mode::ReadWrite);
        db.setSchemaVersion(schema::kSchemaVersion);
        db.exec("ALTER TABLE T_データレコード DROP COLUMN 更新年月日");
    }
    TDM1 dm(dir.file("app.ini"), own, nullptr);
    EXPECT_FALSE(dm.ADOConFurikomi.isOpen());
    EXPECT_EQ(dm.ownDatabaseProblem(), "データベースが壊れています（テーブル T_データレコード に列 更新年月日 がありません）。");
    EXPECT_EQ(restoreRefusal(own), own + ": データベースが壊れています（テーブル T_データレコード に列 更新年月日 がありません）。");
    TDM1 missing(dir.file("app.ini"), dir.file("data/none.db"), nullptr);
    EXPECT_EQ(missing.ownDatabaseProblem(), "データベースのファイルがありません。");
}

TEST(Connections, FoundDatabasesAreRecorded)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string ini = dir.file("app.ini");
    // The default paths, as relative names in the working folder.
    makeBankMaster(TDM1::kDefaultBankPath);
    makeBankMaster(TDM1::kDefaultLedraPath);
    writeBytes(ini, "[DataFiles]\r\nBankData=   \r\n");

    TDM1 dm(ini, dir.file("data/FBDB.db"), nullptr);
    EXPECT_TRUE(dm.ADOConLedra.isOpen());
    EXPECT_TRUE(dm.ADOConBank.isOpen());
    const TSettings s = dm.settings({settings::LedraData, settings::BankData});
    EXPECT_EQ(s.ReadString("LedraData"), TDM1::kDefaultLedraPath);
    EXPECT_EQ(s.ReadString("BankData"), TDM1::kDefaultBankPath);
    // The external databases are read-only.
    EXPECT_THROW(dm.ADOConBank.exec("DELETE FROM T_銀行マスタ"), sql::Error);
}

TEST(Connections, MissingOrBrokenPathsAreNeverWritten)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string ini = dir.file("app.ini");
    const std::string text = dir.file("notes.txt");
    writeBytes(text, "not a database");
    const std::string before = "[DataFiles]\r\nLedraData=" + dir.file("gone.mdb") + "\r\nBankData=" + text + "\r\n";
    writeBytes(ini, before);

    TDM1 dm(ini, dir.file("data/FBDB.db"), nullptr);
    EXPECT_FALSE(dm.ADOConLedra.isOpen());
    EXPECT_FALSE(dm.ADOConBank.isOpen());
    EXPECT_EQ(readBytes(ini), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone.mdb")));
}

TEST(Connections, BankMasterCanBeRepointed)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string bank = dir.file("bank.db");
    makeBankMaster(bank);
    writeBytes(dir.file("other.db"), "");

    TDM1 dm(dir.file("app.ini"), dir.file("data/FBDB.db"), nullptr);
    EXPECT_FALSE(dm.ADOConBank.isOpen());
    EXPECT_TRUE(dm.ConnectBank(bank));
    EXPECT_TRUE(dm.ADOConBank.isOpen());
    // An empty database has no T_銀行マスタ: not a bank master.
    EXPECT_FALSE(dm.ConnectBank(dir.file("other.db")));
    EXPECT_FALSE(dm.ADOConBank.isOpen());
    EXPECT_FALSE(dm.ConnectBank(dir.file("missing.db")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("app.ini")));
}

TEST(Connections, BuiltBankMasterServesWhenNoneIsNamedNorAtTheDefaultPlace)
{
    TempDir dir;
    InFolder in(dir.path());
    const std::string ini = dir.file("app.ini");
    const std::string own = dir.file("data/FBDB.db");
    makeOwnDatabase(own);
    TDM1 probe(dir.file("pelanova"));
    EXPECT_EQ(probe.builtBankMasterPath(), dir.file("data/銀行マスタ.db"));
    bankmaster::build(std::string(PELANOVA_TEST_DATA) + "/zengin-code", probe.builtBankMasterPath());

    // A path that is named but missing is kept, and nothing stands in for it.
    const std::string named = "[DataFiles]\r\nBankData=" + dir.file("gone/銀行マスタ.mdb") + "\r\n";
    writeBytes(ini, named);
    EXPECT_FALSE(TDM1(ini, own, nullptr).ADOConBank.isOpen());
    EXPECT_EQ(readBytes(ini), named);

    // Nothing named, nothing at the default place: the built master, recorded.
    writeBytes(ini, "[DataFiles]\r\nBankData=\r\n");
    {
        TDM1 dm(ini, own, nullptr);
        ASSERT_TRUE(dm.ADOConBank.isOpen());
        EXPECT_EQ(dm.ADOConBank.path(), dm.builtBankMasterPath());
        EXPECT_EQ(dm.settings({settings::BankData}).ReadString("BankData"), dm.builtBankMasterPath());
    }
    // Recorded as an absolute path also when the database was named relative
    // to the working folder: the program may start from another one.
    writeBytes(ini, "");
    {
        TDM1 dm("app.ini", "data/FBDB.db", nullptr);
        ASSERT_TRUE(dm.ADOConBank.isOpen());
        EXPECT_EQ(dm.settings({settings::BankData}).ReadString("BankData"), dir.file("data/銀行マスタ.db"));
    }

    // The accounting system's master at the default place comes first.
    writeBytes(ini, "");
    makeBankMaster(TDM1::kDefaultBankPath);
    TDM1 dm(ini, own, nullptr);
    ASSERT_TRUE(dm.ADOConBank.isOpen());
    EXPECT_EQ(dm.ADOConBank.path(), TDM1::kDefaultBankPath);
}

TEST(Connections, ImportFeeDefaults)
{
    TempDir dir;
    const std::string ini = dir.file("app.ini");
    TDM1 dm(ini, dir.file("data/FBDB.db"), nullptr);
    EXPECT_FALSE(dm.ReadTesuuryouKubun());
    EXPECT_EQ(dm.ReadTesuuryouKingaku(), 0);
    writeBytes(ini, "[tesuuryou]\ntesuuryoukubun=1\nTesuuryouKingaku=440\n");
    EXPECT_TRUE(dm.ReadTesuuryouKubun());
    EXPECT_EQ(dm.ReadTesuuryouKingaku(), 440);
}

TEST(Connections, APasswordInAServersConnectionIsFound)
{
    EXPECT_FALSE(connectionHasPassword("host=db1 dbname=pelanova user=keiri"));
    EXPECT_FALSE(connectionHasPassword("postgresql://keiri@db1/pelanova?sslmode=require"));
    EXPECT_FALSE(connectionHasPassword("host=db1 dbname=passwords user=keiri"));
    EXPECT_TRUE(connectionHasPassword("host=db1 password=secret"));
    EXPECT_TRUE(connectionHasPassword("host=db1 PASSWORD = secret"));
    EXPECT_TRUE(connectionHasPassword("postgresql://keiri:secret@db1/pelanova"));
    EXPECT_TRUE(connectionHasPassword("postgresql://db1/pelanova?password=secret"));
    EXPECT_EQ(testOwnDatabase("host=db1 password=secret").text, kPasswordInSettingsText);
    EXPECT_FALSE(testOwnDatabase(std::string("/tmp/FBDB.db")).ok);
}

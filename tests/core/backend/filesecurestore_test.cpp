// The command line's session file: owner-only, removed with its last value, a damaged file holds nothing.
#include "core/backend/filesecurestore.h"
#include "core/base/waitfor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace marqen::test {
namespace {

using backend::FileSecureStore;

unsigned modeOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST(FileSecureStoreTest, KeepsValuesAcrossInstancesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile/cli-session.json"));
    {
        FileSecureStore store(path);
        EXPECT_EQ(marqen::waitFor(store.read(QStringLiteral("supabase_session"))), std::nullopt);
        marqen::waitFor(store.write(QStringLiteral("supabase_session"), QStringLiteral("{\"token\":\"t1\"}")));
        marqen::waitFor(store.write(QStringLiteral("other"), QStringLiteral("o")));
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(modeOf(path), 0600u);

    FileSecureStore reopened(path);
    EXPECT_EQ(marqen::waitFor(reopened.read(QStringLiteral("supabase_session"))), QStringLiteral("{\"token\":\"t1\"}"));
    marqen::waitFor(reopened.write(QStringLiteral("supabase_session"), QStringLiteral("t2")));
    EXPECT_EQ(modeOf(path), 0600u) << "a rewrite keeps the file owner-only";
    EXPECT_EQ(marqen::waitFor(reopened.read(QStringLiteral("supabase_session"))), QStringLiteral("t2"));

    marqen::waitFor(reopened.remove(QStringLiteral("supabase_session")));
    EXPECT_TRUE(QFile::exists(path)) << "another value is still kept";
    EXPECT_EQ(marqen::waitFor(reopened.read(QStringLiteral("other"))), QStringLiteral("o"));
    marqen::waitFor(reopened.remove(QStringLiteral("other")));
    EXPECT_FALSE(QFile::exists(path)) << "nothing kept, no file";
}

TEST(FileSecureStoreTest, ADamagedFileHoldsNoSessionAndIsReplacedByTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cli-session.json"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"supabase_session\": \"cut");
    damaged.close();

    FileSecureStore store(path);
    EXPECT_EQ(marqen::waitFor(store.read(QStringLiteral("supabase_session"))), std::nullopt);
    marqen::waitFor(store.write(QStringLiteral("supabase_session"), QStringLiteral("fresh")));
    EXPECT_EQ(marqen::waitFor(store.read(QStringLiteral("supabase_session"))), QStringLiteral("fresh"));
    EXPECT_EQ(modeOf(path), 0600u);
}

} // namespace
} // namespace marqen::test

// Named shared-memory segments and their key files.
#include "base/shared_memory.h"

#include <fcntl.h>
#include <string.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    // Gives the text of the error raised by the constructor, or an empty string if there was none.
    // On success the segment is detached again before returning.
    std::string message(const char* name, int size, bool no_create)
    {
        try
        {
            SharedMemory shm(name, size, no_create);
        }
        catch (SharedMemory::Error& e)
        {
            return e.message();
        }
        return "";
    }
} // namespace

class SharedMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes running at the same time away from
        // each other's key files.
        _name = std::string("t") + std::to_string(getpid()) + "_" + info->name();
        _keyfile = "/tmp/tarvic_shm_" + _name;
        unlink(_keyfile.c_str());
    }
    void TearDown() override
    {
        unlink(_keyfile.c_str());
    }
    std::string _name, _keyfile;
};

TEST_F(SharedMemoryTest, RefusesNamesOutsideThePlainSet)
{
    // The prefix "/tmp/tarvic_shm_" has 16 characters, so too_long makes a path of 1024
    // characters, one too many, and longest a path of 1023.
    std::string too_long(1024 - 16, 'a');
    std::string longest(1023 - 16, 'a');
    const char* bad[] = {"../x", "", ".hidden", "a/b", "a b", "x\n", too_long.c_str()};
    for (const char* name : bad)
    {
        SCOPED_TRACE(std::string(name).substr(0, 20));
        // Messages are cut at 1023 characters.
        EXPECT_EQ((std::string("shared memory: invalid name ") + name).substr(0, 1023), message(name, 64, true));
    }
    // The longest name that fits passes the check (open then fails on the
    // file name length, with another message).
    EXPECT_EQ(std::string::npos, message(longest.c_str(), 64, true).find("invalid name"));
    EXPECT_EQ("", message("ok.name-1_X", 64, true));
    // TearDown unlinks just _keyfile, so a file under this other name has to be removed here.
    unlink("/tmp/tarvic_shm_ok.name-1_X");
}

TEST_F(SharedMemoryTest, CreatorZeroFillsAndSecondAttachesWithoutClearing)
{
    SharedMemory first(_name.c_str(), 64, false);
    ASSERT_NE(nullptr, first.ptr());
    EXPECT_TRUE(first.wasFirst());
    unsigned char zeros[64] = {};
    EXPECT_EQ(0, memcmp(zeros, first.ptr(), 64));
    // Eight bytes are the seven letters and the terminator, which the string comparisons below
    // rely on.
    memcpy(first.ptr(), "payload", 8);

    struct stat st;
    // lstat does not follow links, so the type and mode are those of the path itself.
    ASSERT_EQ(0, lstat(_keyfile.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    {
        SharedMemory second(_name.c_str(), 64, true);
        ASSERT_NE(nullptr, second.ptr());
        EXPECT_FALSE(second.wasFirst());
        EXPECT_STREQ("payload", (const char*)second.ptr());

        // With no_create false an existing segment is still attached rather than created, so the
        // payload must survive this too.
        SharedMemory third(_name.c_str(), 64, false);
        EXPECT_FALSE(third.wasFirst());
        EXPECT_STREQ("payload", (const char*)third.ptr());
    }
    // Others detached: the key file stays while the first is attached.
    EXPECT_EQ(0, lstat(_keyfile.c_str(), &st));
}

TEST_F(SharedMemoryTest, SegmentIsPrivateAndRemovedAtLastDetach)
{
    int shm_id;
    {
        SharedMemory shm(_name.c_str(), 128, false);
        ASSERT_NE(nullptr, shm.ptr());
        // ftok derives the key from the existing file and 'D', so it must run while the segment is
        // attached. Size 0 and flags 0 make shmget look the segment up without creating it.
        key_t key = ftok(_keyfile.c_str(), 'D');
        shm_id = shmget(key, 0, 0);
        ASSERT_GE(shm_id, 0);
        struct shmid_ds ds;
        ASSERT_EQ(0, shmctl(shm_id, IPC_STAT, &ds));
        EXPECT_EQ(0600u, ds.shm_perm.mode & 0777);
    }
    struct stat st;
    EXPECT_NE(0, lstat(_keyfile.c_str(), &st));
    struct shmid_ds ds;
    // The id was saved outside the block so that the segment itself can be queried: a missing key
    // file alone would not prove its removal.
    EXPECT_NE(0, shmctl(shm_id, IPC_STAT, &ds));
}

TEST_F(SharedMemoryTest, NoCreateForAnAbsentNameAttachesNothing)
{
    // An absent name is no error here: the constructor returns normally and ptr() is null.
    SharedMemory shm(_name.c_str(), 64, true);
    EXPECT_EQ(nullptr, shm.ptr());
    EXPECT_FALSE(shm.wasFirst());
}

TEST_F(SharedMemoryTest, RefusesASymlinkedKeyFile)
{
    std::string target = _keyfile + "_target";
    // The target is a regular file of the current user, so the link is the one thing left to
    // refuse.
    int fd = open(target.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(0, symlink(target.c_str(), _keyfile.c_str()));
    EXPECT_EQ(std::string("shared memory: can't get key: ") + strerror(EPERM), message(_name.c_str(), 64, false));
    unlink(target.c_str());
}

TEST_F(SharedMemoryTest, RefusesAKeyFileOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "chown to another user needs root";
    int fd = open(_keyfile.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Root could open this file despite its 0600 mode, so the refusal has to come from its owner.
    ASSERT_EQ(0, fchown(fd, 12345, 12345));
    close(fd);
    EXPECT_EQ(std::string("shared memory: can't get key: ") + strerror(EPERM), message(_name.c_str(), 64, false));
}

TEST_F(SharedMemoryTest, RefusesAKeyFileThatIsNotRegular)
{
    ASSERT_EQ(0, mkdir(_keyfile.c_str(), 0700));
    EXPECT_EQ(std::string("shared memory: can't get key: ") + strerror(EPERM), message(_name.c_str(), 64, false));
    // The unlink in TearDown cannot remove a directory.
    rmdir(_keyfile.c_str());
}

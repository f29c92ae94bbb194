#include "post/kqu-run/Naming.h"
#include "post/kqu-run/RowText.h"
#include "post/kqu-run/Volumes.h"
#include "post/posting/Text.h"

#include <gtest/gtest.h>
#include <vector>

namespace kqu::run {
namespace {

TEST(Naming, PlacesAreSaidAsAPersonWould) {
    const std::vector<std::pair<std::string, std::string>> places{
        {"/media/backup/", "/media/backup/"},
        {"~/copies", "/home/me/copies"},
        {"me@nas:/data", "/data on nas"},
        {"nas:copies", "copies on nas"},
        {"nas::module/x", "module/x on nas"},
        {"[fe80::1]:/data", "/data on fe80::1"},
        {"rsync://me@nas:873/module/", "/module on nas"},
        {"ssh://me:secret@nas:22/./repo", "/./repo on nas"},
        {"sftp:me@nas:/repo", "/repo on nas"},
        {"sftp://me@nas//repo", "//repo on nas"},
        {"rest:https://me:secret@example.org:8000/", "example.org"},
        {"s3:s3.example.org/bucket", "bucket on s3.example.org"},
        {"b2:bucket:path", "bucket:path"},
        {"local:/x", "/x"},
        {"file:///x", "/x"},
        {"s3:key:secret@host/bucket", "bucket on host"},
        {"rclone::sftp,user=me,pass=secret:x", ":sftp"},
        {"rest:https://example.org/x?key=secret", "/x on example.org"},
        {"./odd:name", "./odd:name"},
        {"me:secret@nas:path", "path on nas"},
        {"sftp:me:sec/ret@nas:/path", "/path on nas"},
        {"me:secret@nas", "nas"},
        {"me@nas:/mail/a@b", "/mail/a@b on nas"},
    };
    for (const auto& [place, name] : places)
        EXPECT_EQ(PlaceName(place, "/home/me").full, name) << place;
    EXPECT_EQ(Joined(std::vector<std::string>{"a", "b"}), "a and b");
    EXPECT_EQ(Joined(std::vector<std::string>{"a", "b", "c"}), "a and 2 more");
    EXPECT_EQ(LastComponent("/home/me//"), "me");
    EXPECT_EQ(LastComponent("/"), "/");
}

std::string Value(const post::Notification& notification, std::string_view key) {
    for (const auto& [name, value] : notification.values)
        if (name == key)
            return value;
    return "-";
}

TEST(RowText, ANotificationHoldsWhatABusTakesAndAToolHas) {
    EXPECT_EQ(CleanText("a\xff\x80\tb\xC2\x85\xE2\x82\xAC\x7f"), "a?? b \xE2\x82\xAC ");
    EXPECT_EQ(CleanText("1\u202e2\u2066"
                        "3\u20284\u200f5\u2069"
                        "6\u061c7"),
              "1 2 3 4 5 6 7");
    EXPECT_EQ(CleanText("\u202f\u2065\u206a\u200d\u2027"), "\u202f\u2065\u206a\u200d\u2027");
    EXPECT_LE(CleanText(std::string(10000, 'x')).size(), 512U);
    EXPECT_TRUE(post::IsUtf8(CleanText("x" + std::string(511, '\xC3') + "\xA9")));
    EXPECT_EQ(TaskName("my kqs_DISK"), "my kqs_DISK");
    EXPECT_EQ(TaskName("mine\n"), "KQS_disk.mine ");

    Row row{nullptr, OpenName("Data"), {"/x", ""}, "sda1", true, true, true, 4000};
    Progress progress;
    progress.share = 0.25;
    progress.text = "text";
    progress.fileShare = 0.376;
    for (const post::Tool& tool : post::Tools()) {
        row.tool = &tool;
        const auto made = MakeNotification("KQS_disk", row, progress, 42, "sleep");
        for (const auto& [key, value] : made.values)
            EXPECT_TRUE(post::HasKey(tool, key)) << key;
        EXPECT_EQ(Value(made, "PID"), "42");
        EXPECT_EQ(Value(made, "Extra"), "sleep");
        if (tool.name == "defragmenter") {
            EXPECT_EQ(Value(made, "NumFilesExamined"), "1000");
            EXPECT_EQ(Value(made, "FileProgress"), "38");
            EXPECT_EQ(Value(made, "status"), "defrag");
            EXPECT_EQ(Value(made, "FileName"), "text");
        } else {
            EXPECT_EQ(Value(made, "Progress"), "250.00");
            EXPECT_EQ(Value(made, "VolName"), "Data");
            EXPECT_EQ(Value(made, tool.name == "backup" ? "status" : "Item"), "text");
        }
    }
    progress = {};
    const auto silent = MakeNotification("KQS_disk", Row{}, progress, 42, "");
    EXPECT_EQ(silent.values.size(), 1U) << "what isn't known isn't posted";
}

} // namespace
} // namespace kqu::run

// The system's error numbers as the reasons a box shows.
#include "datamodule/files/FailureReason.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>

using namespace qz::files;

TEST(FailureReason, EachSystemErrorGivesItsReasonAndKeepsItsDetailForTheLog)
{
    // Each errno maps to one reason code; several errors share a reason, and ECANCELED and 0 fall
    // back to the system reason.
    const struct {
        int error;
        int text;
    } cases[] = {
        {ENOSPC, kReasonDiskFull},       {EDQUOT, kReasonDiskFull},
        {EFBIG, kReasonTooLarge},        {EROFS, kReasonReadOnly},
        {EACCES, kReasonNoPermission},   {EPERM, kReasonNoPermission},
        {EBUSY, kReasonNoPermission},    {ENOENT, kReasonNotFound},
        {EISDIR, kReasonFolderInTheWay}, {ENOTDIR, kReasonFileInTheWay},
        {EIO, kReasonDiskError},         {ENAMETOOLONG, kReasonNameTooLong},
        {ECANCELED, kReasonSystem},      {0, kReasonSystem},
    };
    for (const auto& c : cases) {
        // The detail passes through as given, and every reason code must be listed in ReasonTexts.
        const TReason r = SystemReason(c.error, QStringLiteral("cannot write /a/b: detail"));
        EXPECT_EQ(r.Text, c.text) << c.error;
        EXPECT_EQ(r.Detail, QStringLiteral("cannot write /a/b: detail"));
        EXPECT_NE(std::find(ReasonTexts().begin(), ReasonTexts().end(), r.Text), ReasonTexts().end()) << c.error;
    }
}

TEST(FailureReason, NoReasonShowsNothing)
{
    EXPECT_TRUE(TReason().Empty());
    // An empty reason gives an empty text, even when the text source would answer x.
    EXPECT_EQ(ReasonText(TReason(), [](int) { return QStringLiteral("x"); }), QString());
}

/*
 * Checks the text format of an acquisition recording. The tests cover how reals are printed, how
 * lambda and pressure values are scaled before printing, the two-line header chosen by bank count,
 * and the tab-separated data lines. They also check that a decimal-comma locale does not change
 * the output, that the date stamp comes out in an 8-bit code page, and that SampleOfLive carries
 * the live values across. Each test calls the formatting functions directly with fixed inputs.
 */
#include "live/acquisition/AcquisitionFormat.h"
#include "ExampleSample.h"
#include "plat/Services.h"
#include "plat/testing/Fakes.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

using namespace qz::live;

// The output follows printf's %g with six significant digits. So 1234567 becomes "1.23457e+06",
// 0.00001 switches to an exponent as "1e-05", and the binary noise in 0.35000000000000003 is
// rounded away.
TEST(AcquisitionFormat, RealsInGeneralNotationWithSixDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.45, "0.45"},       {3.27936, "3.27936"}, {0, "0"},           {4.0448, "4.0448"},
        {2.0, "2"},           {100, "100"},         {123456, "123456"}, {1234567, "1.23457e+06"},
        {0.0001, "0.0001"},   {0.00001, "1e-05"},   {-1.5, "-1.5"},     {3.1415926535, "3.14159"},
        {0.35000000000000003, "0.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcquisitionReal(c.value), QByteArray(c.text)) << c.value;
}

TEST(AcquisitionFormat, LambdaTruncatesToHundredthsAndZeroPressureIsZero)
{
    // Lambda is truncated, not rounded: 0.4599 gives 0.45, not 0.46, and 0.009 gives 0. Pressure
    // is taken in hundredths, so 112 gives 1.12 and -5 gives -0.05.
    EXPECT_EQ(AcquisitionReal(AcquisitionLambda(0.4599)), "0.45");
    EXPECT_EQ(AcquisitionReal(AcquisitionLambda(117 * 5.0 / 255)), "2.29");  // 2.2941...
    EXPECT_EQ(AcquisitionReal(AcquisitionLambda(0.009)), "0");
    EXPECT_EQ(AcquisitionReal(AcquisitionPressure(112)), "1.12");
    EXPECT_EQ(AcquisitionReal(AcquisitionPressure(-5)), "-0.05");
    EXPECT_EQ(AcquisitionReal(AcquisitionPressure(0)), "0");
}

TEST(AcquisitionFormat, HeaderAndColumnsByBankCount)
{
    EXPECT_EQ(AcquisitionHeader(1, "D T"),
              QByteArray("Ver. 1 1 real time data, D T\r\nTEMPO\tGIRI\tLAMBDA\tGAS\tBENZ\tPRESS\tMAP\tT.RID\tT.GAS"));
    EXPECT_EQ(AcquisitionHeader(2, "D T"),
              QByteArray("Ver. 1 2 real time data, D T\r\nTEMPO\tGIRI\tLAMBDA\tGAS\tBENZ\tPRESS\tMAP\tT.RID\tT.GAS"
                         "\tLAMBDA2\tGAS2\tBENZ2"));
    // Only a bank count of 2 adds the LAMBDA2, GAS2 and BENZ2 columns; any other count, such as 3,
    // gets the one-bank header.
    EXPECT_TRUE(AcquisitionHeader(3, "x").startsWith("Ver. 1 1 "));
}

TEST(AcquisitionFormat, DataLineStartsWithItsBreakAndTruncatesTemperaturesTowardZero)
{
    TAcquisitionSample s = ExampleSample();
    s.GasTempC = -3.7;
    // The line opens with CRLF, so the header has no trailing break. The largest 32-bit tick,
    // 4294967295, prints in full, and -3.7 °C becomes -3 rather than -4. With two banks, three
    // more values follow.
    EXPECT_EQ(AcquisitionDataLine(4294967295u, s, 1),
              QByteArray("\r\n4294967295\t2480\t0.45\t3.27936\t4.0448\t1.12\t0.35\t45\t-3"));
    EXPECT_EQ(AcquisitionDataLine(0, s, 2),
              QByteArray("\r\n0\t2480\t0.45\t3.27936\t4.0448\t1.12\t0.35\t45\t-3\t0.1\t2.25\t3.5"));
}

// A locale with a decimal comma, for Qt and, where the system has one, for C.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the Qt default and the C numeric locale are switched. TearDown puts both back so
        // later tests are unaffected.
        savedQt_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        // setlocale's returned string may be overwritten by the next call, so it is copied.
        savedC_ = saved ? saved : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "it_IT.UTF-8", "it_IT.utf8"})
            if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
                cComma_ = true;
                break;
            }
    }
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, savedC_.c_str());
        QLocale::setDefault(savedQt_);
    }
    bool cComma_ = false;

private:
    QLocale savedQt_;
    std::string savedC_;
};

TEST_F(CommaLocale, NumbersKeepTheDecimalPoint)
{
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    TAcquisitionSample s;
    s.Lambda1Volts = 0.4599;
    s.GasMs1 = 3.27936;
    s.GasPressureHundredths = 112;
    // Unset fields print as 0, and 1.12 keeps its point even though Qt's default is now German.
    EXPECT_EQ(AcquisitionDataLine(7, s, 1), QByteArray("\r\n7\t0\t0.45\t3.27936\t0\t1.12\t0\t0\t0"));
    if (!cComma_)
        std::printf("note: no C locale with a decimal comma on this system; only Qt's default was changed\n");
}

TEST(AcquisitionFormat, StampIsLongDateSpaceLongTimeInEightBits)
{
    const QDateTime at(QDate(2026, 1, 15), QTime(9, 5, 7));
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QByteArray it = AcquisitionStamp(at, italian);
    const QString expected = italian.toString(at.date(), QLocale::LongFormat) + QLatin1Char(' ')
                             + italian.toString(at.time(), QLocale::LongFormat);
    EXPECT_EQ(it, expected.toLatin1());
    // The accented weekday letter stays a single byte above 0x7f.
    EXPECT_TRUE(it.startsWith("gioved\xec 15 gennaio 2026 09:05:07")) << it.constData();

    // Characters outside the 8-bit set become "?"; the digits stay.
    const QByteArray ru = AcquisitionStamp(at, QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_TRUE(ru.contains("2026"));
    EXPECT_TRUE(ru.contains('?'));
    // Cyrillic letters become "?", so every byte is below 0x80.
    for (char c : ru)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

// A recording's header takes the time from the platform's clock.
TEST(AcquisitionFormat, CurrentStampIsTheClocksTime)
{
    plat::testing::FakeClock clock;
    clock.setToday(QDate(2025, 11, 3));
    clock.setNow(3'723'000); // 1 h 2 min 3 s
    plat::ScopedServices services({.clock = &clock});
    // CurrentAcquisitionStamp has to match AcquisitionStamp given the fake clock's date and time
    // in the system locale.
    EXPECT_EQ(CurrentAcquisitionStamp(),
              AcquisitionStamp(QDateTime(QDate(2025, 11, 3), QTime(10, 2, 3)), QLocale::system()));
}

TEST(AcquisitionFormat, StampIsInTheTranslatorsCodePage)
{
    // Windows-1252: Latin-1 and, in 0x80-0x9f, letters such as the z with
    // caron; a letter outside it becomes "?".
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        QDate date;
        QByteArray part;
    } cases[] = {
        {QLocale::Croatian, QLocale::Croatia, QDate(2026, 3, 12), "o\x9eujka"},
        {QLocale::Croatian, QLocale::Croatia, QDate(2026, 3, 12), "?etvrtak"},
        {QLocale::Czech, QLocale::CzechRepublic, QDate(2026, 1, 6), "\xfater\xfd"},
        {QLocale::Estonian, QLocale::Estonia, QDate(2026, 6, 1), "juuni"},
        {QLocale::Italian, QLocale::Italy, QDate(2026, 1, 15), "gioved\xec"},
    };
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        const QByteArray stamp = AcquisitionStamp(QDateTime(c.date, QTime(9, 5, 7)), locale);
        EXPECT_TRUE(stamp.contains(c.part)) << locale.name().toStdString() << ": " << stamp.toStdString();
    }
}

TEST(Sample, CarriesTheTickValues)
{
    dm::TLiveValues v;
    v.Rpm = 2480;
    v.Lambda1 = 0.45;
    v.GasPressure = 112;
    v.MapPressure = 35;
    v.ReducerTemp = 45.7;
    v.GasTime2 = 3.5;
    // The fields are only carried across: 45.7 stays unrounded here, because temperatures are
    // truncated only when a line is formatted.
    const TAcquisitionSample s = SampleOfLive(v);
    EXPECT_EQ(s.Rpm, 2480);
    EXPECT_EQ(s.Lambda1Volts, 0.45);
    EXPECT_EQ(s.GasPressureHundredths, 112);
    EXPECT_EQ(s.MapPressureHundredths, 35);
    EXPECT_EQ(s.ReducerTempC, 45.7);
    EXPECT_EQ(s.GasMs2, 3.5);
}

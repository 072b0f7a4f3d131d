#include <gtest/gtest.h>

#include "clock/Convert.h"
#include "clock/Exception.h"

TEST(StrToInt, ReadsDecimalAndHexadecimalNumbers) {
    const struct {
        const char* Text;
        std::int32_t Value;
    } kCases[] = {
        {"0", 0},
        {"123", 123},
        {"+42", 42},
        {"-42", -42},
        {"  77", 77},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0x400001", 0x400001},
        {"0X1f", 31},
        {"$ff", 255},
        {"0x7FFFFFFF", INT32_MAX},
        {"0xFFFFFFFF", -1},
        {"-0x10", -16},
        {"000123", 123},
        {"0x0000000000400001", 0x400001},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
    }
}

TEST(StrToInt, RejectsTextThatIsNoNumberAndNamesIt) {
    const char* kCases[] = {
        "",
        "abc",
        "12a",
        "0x",
        "$",
        "-",
        "+",
        "12 ",
        "1 2",
        "0x12g",
        "1e3",
        "1.0",
        "0b1",
        "x12",
        "--1",
        "2147483648",
        "-2147483649",
        "0x100000000",
        "\xC3\x9C",
        "\t",
        " ",
        "0x-1",
        "99999999999999999999",
    };
    for (const char* text : kCases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted [" << text << "]";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

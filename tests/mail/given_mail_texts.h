#pragma once
// The mail texts whose wording is fixed (given_mail_texts.cpp).
#include <vector>

namespace lettra::test {

struct GivenMailText {
    const char* key;
    // English, Portuguese, Japanese, Filipino, Chinese, Vietnamese, Spanish: the given text, or
    // nullptr where the wording is free.
    const char* en;
    const char* pt;
    const char* ja;
    const char* fil;
    const char* zh;
    const char* vi;
    const char* es;
};

const std::vector<GivenMailText>& givenMailTexts();

}  // namespace lettra::test

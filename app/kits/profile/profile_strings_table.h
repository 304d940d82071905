#pragma once
// The rows of the profile kit's text table (internal to the kit).
namespace quilta {

struct ProfileTextRow {
    const char* key;
    const char16_t* ja;
    const char16_t* pt;
    const char16_t* en;
    const char16_t* tl;
};

extern const ProfileTextRow kProfileTextRows[];
extern const int kProfileTextRowCount;

}  // namespace quilta

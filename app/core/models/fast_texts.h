#pragma once
// The texts of one record read from a parsed reply (fast_json.h), made into QStrings that share
// one block of memory: a user of eight texts costs one allocation for them instead of eight. Each
// text is an ordinary QString (copies share the block; changing one copies it out of the block),
// and the block goes with the last of them. Private to the record readers.
//
//   TextsOf<Value> texts;
//   texts.read(f.name, v[kName]);      // as f.name = asStr(v[kName]), set at the latest by make()
//   texts.make();
#include "app_export.h"
#include "core/base/json.h"
#include "core/models/fast_json.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace quilta::detail {

class QUILTA_APP_EXPORT FastTexts {
public:
    FastTexts() = default;
    FastTexts(const FastTexts&) = delete;
    FastTexts& operator=(const FastTexts&) = delete;
    ~FastTexts() { Q_ASSERT(count_ == 0); }

    // Sets `out` to asStr(v, fallback): a text of the reply at make(), anything else at once.
    // Whether the text is not empty. `out` stays where it is until make().
    bool read(QString& out, const FastValue& v, const QString& fallback = {});
    // Sets the texts read so far.
    void make();

    // The UTF-16 form of valid UTF-8 (simdjson checks it) at `out`, as QString::fromUtf8 makes it;
    // the end of what was written (at most text.size() units).
    static char16_t* convert(std::string_view text, char16_t* out);

private:
    struct Pending {
        QString* out;
        std::string_view text;
    };
    std::array<Pending, 16> pending_{};
    std::size_t count_ = 0;
    qsizetype units_ = 0;
};

// The same reading of Qt's values: each text set at once.
struct JsonTexts {
    bool read(QString& out, const QJsonValue& v, const QString& fallback = {}) {
        out = asStr(v, fallback);
        return !out.isEmpty();
    }
    void make() {}
};

template <class Value>
using TextsOf = std::conditional_t<std::is_same_v<std::decay_t<Value>, FastValue>, FastTexts, JsonTexts>;

}  // namespace quilta::detail

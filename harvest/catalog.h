// What the site offers to choose from: the two categories and the 47 prefectures.
// Texts are UTF-8 here; hosts convert them to code page 932 for the engine.
#pragma once

#include <array>
#include <string_view>

namespace quelmo {

struct CategoryInfo {
  std::string_view caption;      // as its check box shows it, spaces included
  std::string_view listingPath;  // followed by the prefecture code and "/"
};

inline constexpr std::array<CategoryInfo, 2> kCategories{{
    {" 接骨・鍼灸院", "/sekkotsu-seitai/list/reg_"},
    {" マッサージ・エステサロン", "/relaxation-esthe/list/reg_"},
}};

// In the order of the national prefecture codes: index + 1 is the code.
inline constexpr std::array<std::string_view, 47> kPrefectureNames{
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
    "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
    "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
    "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

}  // namespace quelmo

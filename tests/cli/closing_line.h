// quelmo-harvest's stderr with the time of its closing line, which varies from run to run,
// replaced by "TIME": "完了: 4 件を書き出しました（TIME）".
#pragma once

#include <string>
#include <string_view>

namespace quelmo::test {

// "3 分 12 秒", "1 時間 5 秒", "0 秒": numbers, spaces and units only, a number first.
inline bool IsSpokenDuration(std::string_view text) {
  std::string numbers(text);
  for (std::string_view unit : {"時間", "分", "秒"}) {
    for (size_t at; (at = numbers.find(unit)) != std::string::npos;)
      numbers.replace(at, unit.size(), " ");
  }
  return !text.empty() && text.front() >= '0' && text.front() <= '9' &&
         numbers.find_first_not_of("0123456789 ") == std::string::npos;
}

inline std::string WithClosingTimeMasked(const std::string& err) {
  // The time ends the closing line's parentheses: after "、" when failed pages come first.
  static constexpr std::string_view kOpen = "（", kComma = "、", kClose = "）\n";
  const size_t open = err.rfind(kOpen);
  if (!err.ends_with(kClose) || open == std::string::npos) return err;
  const size_t comma = err.find(kComma, open);
  const size_t time = comma == std::string::npos ? open + kOpen.size() : comma + kComma.size();
  if (!IsSpokenDuration(std::string_view(err).substr(time, err.size() - kClose.size() - time))) {
    return err;
  }
  return err.substr(0, time) + "TIME" + std::string(kClose);
}

}  // namespace quelmo::test

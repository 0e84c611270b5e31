// quelmo-harvest's stderr with the time of its closing line, which varies from run to run,
// replaced by "TIME": "完了: 4 件を書き出しました（TIME）".
#pragma once

#include <regex>
#include <string>

namespace quelmo::test {

inline std::string WithClosingTimeMasked(const std::string& err) {
  static const std::regex kTime(
      "（((取得できなかったページ [0-9,]+ 件、)?)[0-9]+ (時間|分|秒)( [0-9]+ (分|秒))*）\n$");
  return std::regex_replace(err, kTime, "（$1TIME）\n");
}

}  // namespace quelmo::test

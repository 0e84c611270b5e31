/*
 * Holds the HTML and JSON-LD texts of the demo pages as raw strings with double-brace placeholders
 * to be replaced. Page templates start with {{header}} and end with {{footer}}, taking
 * kPageHeaderTemplate and kPageFooterTemplate. The listing page is assembled from card, empty-list
 * and pager pieces. Three shop detail layouts differ in markup but share their placeholder names,
 * and two structured-data blocks differ only in a geo object.
 */
#include "tools/demo_site/demo_templates.h"

namespace quelmo::demo {

// The header opens html and body, which only the footer closes. {{headExtra}} is the only slot
// inside head, and the nav links point at the two category roots.
const std::string_view kPageHeaderTemplate = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}}</title>
<link rel="stylesheet" href="/assets/css/app.css?v=20240401">
<script src="/assets/js/app.js?v=20240401" defer></script>
{{headExtra}}
</head>
<body class="{{bodyClass}}">
<header class="site_header">
  <a href="/" class="site_logo"><img src="/assets/img/logo.svg" alt="QUELMO" width="120" height="32"></a>
  <nav class="global_nav">
    <a href="/sekkotsu-seitai/" class="global_nav_item">接骨・鍼灸院</a>
    <a href="/relaxation-esthe/" class="global_nav_item">マッサージ・エステサロン</a>
    <a href="/mypage/review/" class="global_nav_item">口コミを投稿する</a>
  </nav>
</header>
)";

// The footer closes body and html, so every page template must end with {{footer}}.
const std::string_view kPageFooterTemplate = R"(<footer class="site_footer">
  <ul class="footer_links">
    <li><a href="/company/">運営会社</a></li>
    <li><a href="/privacy/">プライバシーポリシー</a></li>
    <li><a href="/contact/">お問い合わせ</a></li>
  </ul>
  <small class="copyright">&copy; QUELMO demo site</small>
</footer>
</body>
</html>
)";

// The top page has a single {{sections}} slot between its lead text and the closing main.
const std::string_view kTopPageTemplate = R"({{header}}<main id="app" class="top">
  <h1 class="page_title">QUELMO（デモサイト）</h1>
  <p class="lead">接骨・鍼灸院とマッサージ・エステサロンの店舗情報（架空のデータです）</p>
{{sections}}</main>
{{footer}})";

// The count stands alone on a line padded with whitespace inside count_num, so a reader must trim
// it. {{cards}} goes straight before the closing ul, with the cards carrying their own
// indentation. {{pager}} follows the list.
const std::string_view kListingPageTemplate = R"({{header}}<main id="app" class="shop_list_page">
  <ol class="breadcrumb" itemscope itemtype="https://schema.org/BreadcrumbList">
    <li><a href="/">トップ</a></li>
    <li><a href="{{categoryRoot}}/">{{category}}</a></li>
    <li>{{prefecture}}</li>
  </ol>
  <h1 class="page_title">{{prefecture}}の{{category}}</h1>
  <div class="search_result">
    <p class="search_result_count">
      <span class="count_num">
        {{count}}
      </span>件の施設
    </p>
    <select class="sort_select" name="sort">
      <option value="recommend" selected>おすすめ順</option>
      <option value="review">口コミ件数順</option>
    </select>
  </div>
  <ul class="shop_list">
{{cards}}  </ul>
{{pager}}</main>
{{footer}})";

// {{path}} ends with a slash, as every MakeShop path does, so appending review/ gives a path such
// as "/sekkotsu-seitai/shop/105001/review/". {{id}} appears twice, in the data attribute and the
// photo name.
const std::string_view kListingCardTemplate = R"(    <li class="shop_card" data-shop-id="{{id}}">
      <a href="{{path}}" class="shop_detail_link" data-gtm-click="list_shop_{{number}}">
        <img src="/assets/img/shop/{{id}}.jpg" alt="" class="shop_card_photo" loading="lazy">
        <h2 class="shop_card_name">{{name}}</h2>
      </a>
      <p class="shop_card_address">{{address}}</p>
      <a href="{{path}}review/" class="shop_card_review">口コミ({{reviews}})</a>
    </li>
)";

// This stands in for the cards when a listing links no shops, which the built-in counts allow (0
// to 4 outside the larger listings).
const std::string_view kListingEmptyTemplate = R"(    <li class="shop_list_empty">
      条件に一致する施設は見つかりませんでした。
    </li>
)";

// The pager always shows page 1 as current and points both links at page 2. With {{listing}} =
// "/sekkotsu-seitai/list/reg_27/", the links read "/sekkotsu-seitai/list/reg_27/?page=2".
const std::string_view kListingPagerTemplate = R"(  <nav class="pager">
    <span class="pager_current">1</span>
    <a href="{{listing}}?page=2" class="pager_link" rel="next">2</a>
    <a href="{{listing}}?page=2" class="pager_next">次へ</a>
  </nav>
)";

// Shares the header and footer with every other page.
const std::string_view kNotFoundPageTemplate = R"({{header}}<main id="app" class="not_found">
  <h1 class="page_title">ページが見つかりません</h1>
  <p>お探しのページは移動または削除された可能性があります。</p>
  <a href="/" class="btn">トップへ戻る</a>
</main>
{{footer}})";

// {{jsonName}} stands bare, so it must already be a quoted JSON string. Latitude and longitude are
// bare numbers in Degrees' form; for prefecture 13 and number 1, 45100000 - 5200000 + 1300 gives
// "39.901300".
const std::string_view kShopDataWithGeoTemplate =
    R"(<script type="application/ld+json">{"@context":"https://schema.org","@type":"{{schemaType}}","name":{{jsonName}},"telephone":"{{inquiryPhone}}","geo":{"@type":"GeoCoordinates","latitude":{{latitude}},"longitude":{{longitude}}},"url":"{{path}}"}</script>)";

// The same block as above but without the geo object.
const std::string_view kShopDataTemplate =
    R"(<script type="application/ld+json">{"@context":"https://schema.org","@type":"{{schemaType}}","name":{{jsonName}},"telephone":"{{inquiryPhone}}","url":"{{path}}"}</script>)";

// The shop-header attribute carries JSON with &quot; because it sits inside a double-quoted
// attribute. This layout alone has a tbody, both business-hours notes and the kana under the
// title. The tel link uses the reservation phone, while the table shows the inquiry phone. Address
// and building are split by a full-width space.
const std::string_view kCompleteShopTemplate = R"({{header}}<main id="app" class="shop_detail">
  <ol class="breadcrumb">
    <li><a href="/">トップ</a></li>
    <li><a href="{{listing}}">{{prefecture}}の{{category}}</a></li>
    <li>{{name}}</li>
  </ol>
  <shop-header
    :shop="{&quot;id&quot;:{{id}},&quot;name&quot;:&quot;{{name}}&quot;,&quot;postal_code&quot;:&quot;{{postalCode}}&quot;,&quot;prefecture&quot;:&quot;{{prefecture}}&quot;}"
    :favorite="false"
  ></shop-header>
  <div class="shop_title">
    <h1 class="shop_name">{{name}}</h1>
    <p class="shop_kana">{{kana}}</p>
    <a href="{{path}}review/" class="shop_review_count">口コミ({{reviews}})</a>
  </div>
  <div class="shop_reserve">
    <a href="tel:{{reservationPhone}}" data-ppc_number="{{reservationPhone}}" class="btn_tel" data-gtm-click="reserve_tel">電話で予約する</a>
    <p class="shop_reserve_note">「QUELMOを見た」とお伝えください</p>
  </div>
  <div class="businessHoursNotes pc">
    <p>※祝日は10:00〜17:00の短縮営業です。</p>

    <p>※最終受付は終了の30分前です。</p>
  </div>
  <div class="businessHoursNotes sp">
    <p>※祝日は短縮営業</p>
  </div>
  <section class="shop_map">
    <h2 class="section_title">地図</h2>
    <div class="staticMap" data-lat="{{latitude}}" data-lng="{{longitude}}">
      <img src="/assets/img/map-placeholder.png" alt="{{name}}の地図" loading="lazy">
      {{address}}　{{building}}
    </div>
  </section>
  <section class="shop_info">
    <h2 class="section_title">施設情報</h2>
    <table class="shop_info_table">
      <tbody>
      <tr>
        <th>施設名</th>
        <td>
          {{name}}
          <span class="kana">{{kana}}</span>
        </td>
      </tr>
      <tr>
        <th>アクセス</th>
        <td>
          JR{{station}}駅 東口から徒歩{{walkMinutes}}分<br>

          バス停「{{station}}」下車すぐ
        </td>
      </tr>
      <tr>
        <th>電話</th>
        <td class="shop_tel">{{inquiryPhone}}</td>
      </tr>
      <tr>
        <th>営業時間・定休日</th>
        <td>
          月〜金 9:00〜20:00<br>
          土 9:00〜14:00<br>
          定休日：日曜・祝日
        </td>
      </tr>
      <tr>
        <th>クレジットカード</th>
        <td>{{creditCards}}</td>
      </tr>
      <tr>
        <th>駐車場</th>
        <td>
          {{parking}}
        </td>
      </tr>
      <tr>
        <th>カテゴリ</th>
        <td>
          <a href="{{categoryRoot}}/">{{category}}</a>
        </td>
      </tr>
      <tr>
        <th>特徴</th>
        <td>{{features}}</td>
      </tr>
      </tbody>
    </table>
  </section>
</main>
{{footer}})";

// The sparse layout has empty data-lat and data-lng, no reservation block and no review count,
// only a link to post the first review. It also has no parking row and one line of fixed hours in
// the table.
const std::string_view kSparseShopTemplate = R"({{header}}<main id="app" class="shop_detail">
  <ol class="breadcrumb">
    <li><a href="/">トップ</a></li>
    <li><a href="{{listing}}">{{prefecture}}の{{category}}</a></li>
    <li>{{name}}</li>
  </ol>
  <shop-header
    :shop="{&quot;id&quot;:{{id}},&quot;name&quot;:&quot;{{name}}&quot;,&quot;postal_code&quot;:&quot;{{postalCode}}&quot;,&quot;prefecture&quot;:&quot;{{prefecture}}&quot;}"
  ></shop-header>
  <div class="shop_title">
    <h1 class="shop_name">{{name}}</h1>
    <a href="{{path}}review/post/" class="shop_review_post">最初の口コミを書く</a>
  </div>
  <section class="shop_map">
    <h2 class="section_title">地図</h2>
    <div class="staticMap" data-lat="" data-lng="">
      <img src="/assets/img/map-placeholder.png" alt="{{name}}の地図" loading="lazy">
      {{address}}　{{building}}
    </div>
  </section>
  <section class="shop_info">
    <h2 class="section_title">施設情報</h2>
    <table class="shop_info_table">
      <tr>
        <th>施設名</th>
        <td>
          {{name}}
          <span class="kana">{{kana}}</span>
        </td>
      </tr>
      <tr>
        <th>アクセス</th>
        <td>JR{{station}}駅から徒歩{{walkMinutes}}分</td>
      </tr>
      <tr>
        <th>電話</th>
        <td class="shop_tel">{{inquiryPhone}}</td>
      </tr>
      <tr>
        <th>営業時間・定休日</th>
        <td>10:00〜19:00（不定休）</td>
      </tr>
      <tr>
        <th>クレジットカード</th>
        <td>{{creditCards}}</td>
      </tr>
      <tr>
        <th>カテゴリ</th>
        <td>
          <a href="{{categoryRoot}}/">{{category}}</a>
        </td>
      </tr>
      <tr>
        <th>特徴</th>
        <td>{{features}}</td>
      </tr>
    </table>
  </section>
</main>
{{footer}})";

// The decorated layout marks itself with a premium modifier class and "premium":true in the
// shop-header JSON. It adds a catch line and moves the hours into their own section. It has no
// kana line under the name and writes access with &rarr; and the features with a trailing
// &hellip;.
const std::string_view kDecoratedShopTemplate =
    R"({{header}}<main id="app" class="shop_detail shop_detail--premium">
  <ol class="breadcrumb">
    <li><a href="/">トップ</a></li>
    <li><a href="{{listing}}">{{prefecture}}の{{category}}</a></li>
    <li>{{name}}</li>
  </ol>
  <shop-header
    :shop="{&quot;id&quot;:{{id}},&quot;name&quot;:&quot;{{name}}&quot;,&quot;postal_code&quot;:&quot;{{postalCode}}&quot;,&quot;prefecture&quot;:&quot;{{prefecture}}&quot;,&quot;premium&quot;:true}"
    :favorite="false"
  ></shop-header>
  <div class="shop_title">
    <p class="shop_catch">&#9833; 新規オープン記念キャンペーン実施中 &#9833;</p>
    <h1 class="shop_name">{{name}}</h1>
    <a href="{{path}}review/" class="shop_review_count">口コミ({{reviews}})</a>
  </div>
  <div class="shop_reserve">
    <a href="tel:{{reservationPhone}}" data-ppc_number="{{reservationPhone}}" class="btn_tel btn_tel--large">今すぐ電話予約</a>
  </div>
  <section class="shop_map">
    <h2 class="section_title">地図</h2>
    <div class="staticMap" data-lat="{{latitude}}" data-lng="{{longitude}}">
      <img src="/assets/img/map-placeholder.png" alt="{{name}}の地図" loading="lazy">
      {{address}}　{{building}}
    </div>
  </section>
  <section class="shop_hours">
    <h2 class="section_title">営業時間</h2>
    <div class="businessHoursNotes pc">
      11:00〜21:00（最終受付20:00）
      <br>
      定休日：火曜
    </div>
  </section>
  <section class="shop_info">
    <h2 class="section_title">施設情報</h2>
    <table class="shop_info_table">
      <tr>
        <th>施設名</th>
        <td>
          {{name}}
          <span class="kana">{{kana}}</span>
        </td>
      </tr>
      <tr>
        <th>アクセス</th>
        <td>
          JR{{station}}駅 &rarr; 徒歩{{walkMinutes}}分
        </td>
      </tr>
      <tr>
        <th>電話</th>
        <td class="shop_tel">{{inquiryPhone}}</td>
      </tr>
      <tr>
        <th>クレジットカード</th>
        <td>{{creditCards}}</td>
      </tr>
      <tr>
        <th>駐車場</th>
        <td>
          {{parking}}
        </td>
      </tr>
      <tr>
        <th>カテゴリ</th>
        <td>
          <a href="{{categoryRoot}}/">{{category}}</a>
        </td>
      </tr>
      <tr>
        <th>特徴</th>
        <td>{{features}}&hellip;</td>
      </tr>
    </table>
  </section>
</main>
{{footer}})";

}  // namespace quelmo::demo

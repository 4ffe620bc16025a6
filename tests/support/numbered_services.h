#pragma once
// Services that answer for any domain of the form "d<number>.com" with that number as every
// value, so that each report line names the domain it belongs to. For tests that run many
// domains at once and must tell every line's run from the line alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"

namespace zerlith::testing {

inline std::string numbered_domain(long number) {
    return "d" + std::to_string(number) + ".com";
}

// The number of a numbered domain, or nullopt for any other text.
inline std::optional<long> number_of(std::string_view domain) {
    if (domain.size() < 6 || domain.front() != 'd' || !domain.ends_with(".com"))
        return std::nullopt;
    const std::string_view digits = domain.substr(1, domain.size() - 5);
    long number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// The nine report lines of a numbered domain, in report order.
inline std::vector<std::string> numbered_report_lines(long number) {
    const std::string n = std::to_string(number);
    std::vector<std::string> lines;
    for (const char* label : {" PR：", " 百度权重：", " 百度快照：", " 百度收录：", " 谷歌收录：",
                              " 搜搜收录：", " 雅虎外链：", " 百度外链：", " 谷歌外链："})
        lines.push_back(gbk(label) + n + "\r\n");
    lines.back() += "\r\n";
    return lines;
}

namespace numbered_detail {

// The request target of each lookup is its URL with the domain at the end, but for the site
// weight, which has a "/" after it.
struct Service {
    std::string before_domain;
    std::string after_domain;
    std::string (*page)(const std::string& domain, const std::string& number);
};

inline const std::vector<Service>& services() {
    static const std::vector<Service> all = {
        {"http://pr.links.cn/tool/pr/index.php?website=", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("../img/pr/" + n + "\r\n");
         }},
        {"http://rank.aizhan.com/baidu/", "/",
         [](const std::string&, const std::string& n) {
             return utf8_page("百度权重值为" + n + "，累计找到");
         }},
        {"http://www.baidu.com/baidu?word=site%3A", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("找到相关结果数约" + n + "个");
         }},
        {"http://www.baidu.com/baidu?word=", "",
         [](const std::string& d, const std::string& n) {
             return gbk_page("<b>" + d + "</b> " + n + " </span>");
         }},
        {"http://www.google.com.hk/search?&ie=gb2312&oe=gb2312&hl=zh-CN&q=site%3A", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("找到约 " + n + " 条结果");
         }},
        {"http://www.soso.com/q?pid=s.idx&w=site%3A", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("搜索到约 " + n + " 项结果");
         }},
        {"http://sitemap.cn.yahoo.com/search?bwm=i&bwmo=d&p=", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("<strong>" + n + "</strong>");
         }},
        {"http://www.baidu.com/s?wd=domain%3A", "",
         [](const std::string&, const std::string& n) {
             return gbk_page("找到相关结果约" + n + "个");
         }},
        {"http://www.google.com.hk/search?&ie=gb2312&oe=gb2312&hl=zh-CN&q=link%3A", "",
         [](const std::string&, const std::string& n) {
             return utf8_page("获得约 " + n + " 条结果");
         }},
    };
    return all;
}

}  // namespace numbered_detail

// The page a lookup of a numbered domain is answered with, or nullopt when the target is no
// lookup of one. `first_lookup` tells whether it is the first lookup of a run's block.
inline std::optional<std::string> numbered_page(const std::string& target, bool* first_lookup) {
    const auto& services = numbered_detail::services();
    for (std::size_t i = 0; i < services.size(); ++i) {
        const auto& service = services[i];
        if (!target.starts_with(service.before_domain) || !target.ends_with(service.after_domain))
            continue;
        if (target.size() < service.before_domain.size() + service.after_domain.size())
            continue;
        const std::size_t length =
            target.size() - service.before_domain.size() - service.after_domain.size();
        const std::string domain = target.substr(service.before_domain.size(), length);
        const std::optional<long> number = number_of(domain);
        if (!number)
            continue;
        if (first_lookup != nullptr)
            *first_lookup = i == 0;
        return service.page(domain, std::to_string(*number));
    }
    return std::nullopt;
}

// The numbered services; a target that is no lookup of a numbered domain gets a 404.
inline Handler numbered_services() {
    return [](const ReceivedRequest& request, Connection& connection) {
        const std::optional<std::string> page = numbered_page(request.target, nullptr);
        connection.send(page ? http_response(200, *page) : http_response(404, "unknown"));
    };
}

}  // namespace zerlith::testing

#!/usr/bin/env python3
"""The lookups' services for the end-to-end test of the Windows program: one HTTP/1.0 server
on 127.0.0.1:80 that answers every service's request by its path with a page holding a known
value, in the encoding the lookup reads (GBK, or UTF-8 for the two it converts). The test runs
it in a network namespace whose hosts file maps the services' host names to loopback."""

import http.server
import sys

# (path start, page text, encoding); the first match wins, so site: comes before the domain.
PAGES = [
    ("/tool/pr/index.php?website=", "<img src=../img/pr/6\r\n", "gbk"),
    ("/baidu/", "百度权重值为4，累计找到", "utf-8"),
    ("/baidu?word=site%3A", "找到相关结果约1,230个", "gbk"),
    ("/baidu?word=", "<span><b>{domain}</b> 2012-3-4 </span>", "gbk"),
    ("/s?wd=domain%3A", "找到相关结果约2,345个", "gbk"),
    ("/search?&ie=gb2312&oe=gb2312&hl=zh-CN&q=site%3A", "找到约 3,456 条结果", "gbk"),
    ("/search?&ie=gb2312&oe=gb2312&hl=zh-CN&q=link%3A", "获得约 45 条结果", "utf-8"),
    ("/q?pid=s.idx&w=site%3A", "搜索到约 5,678 项结果", "gbk"),
    ("/search?bwm=i&bwmo=d&p=", "<strong>789</strong>", "gbk"),
]


class Services(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        page = b"no such page"
        for start, text, encoding in PAGES:
            if self.path.startswith(start):
                domain = self.path[len("/baidu?word="):]
                page = text.replace("{domain}", domain).encode(encoding)
                break
        self.send_response(200)
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(f"{self.headers.get('Host')} {self.path}\n")

    def log_message(self, format, *args):
        pass


if __name__ == "__main__":
    http.server.ThreadingHTTPServer(("127.0.0.1", 80), Services).serve_forever()

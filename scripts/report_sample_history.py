#!/usr/bin/env python3
"""Writes a sample pair of report histories, as the runs leave them (GBK, CR LF), into the
folder given: pr2.txt with fourteen batch runs of six domains, pr.txt with two single
reports. Values drift from run to run; now and then a lookup falls back (超时, 首页不在前十)."""
import os
import random
import sys

NAMES = ["PR", "百度权重", "百度快照", "百度收录", "谷歌收录", "搜搜收录", "雅虎外链", "百度外链", "谷歌外链"]
DOMAINS = ["example.com", "example.org", "zerlith.example", "中文网站.cn", "shop.example.net", "blog.example.cn"]


def lines(values):
    return "".join(" %s：%s\r\n" % (n, v) for n, v in zip(NAMES, values)) + "\r\n"


def main(folder):
    random.seed(25)
    level = {d: [random.randint(1, 6), random.randint(0, 7)] + [random.randint(500, 90000) for _ in range(7)]
             for d in DOMAINS}
    first = {d: [str(v) for v in level[d]] for d in DOMAINS}
    for d in DOMAINS:
        first[d][2] = "2012-2-28"
    batch = []
    for run in range(14):
        for domain in DOMAINS:
            values = []
            for metric, base in enumerate(level[domain]):
                if metric == 2:
                    values.append("首页不在前十" if random.random() < 0.15 else "2012-%d-%d" % (3 + run // 5, 1 + run % 28))
                elif metric == 1 and random.random() < 0.12:
                    values.append("超时")
                elif metric < 2:
                    values.append(str(max(0, base + random.choice([-1, 0, 0, 1]) * (run % 3 == 0))))
                else:
                    level[domain][metric] = int(base * random.uniform(0.93, 1.12))
                    values.append(str(level[domain][metric]))
            batch.append(" 域名： %s\r\n\r\n%s =====   报告完毕  =====\r\n\r\n" % (domain, lines(values)))
        batch.append(" =====   打完收工  =====\r\n\r\n")
    single = "".join(" 全面分析 %s\r\n\r\n%s =====   打完收工  =====\r\n\r\n" % (d, lines(first[d]))
                     for d in DOMAINS[:2])
    with open(os.path.join(folder, "pr2.txt"), "wb") as f:
        f.write("".join(batch).encode("gbk"))
    with open(os.path.join(folder, "pr.txt"), "wb") as f:
        f.write(single.encode("gbk"))


if __name__ == "__main__":
    main(sys.argv[1])

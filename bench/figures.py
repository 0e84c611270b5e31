#!/usr/bin/python3
"""Measures every performance figure of quelmo against its goal (run through bench/run.sh).

  bench/figures.py BUILD_DIR [--full]

Each figure is measured several times (min / median / max, the median judged against the
goal) and, where one exists, as a ratio against a baseline measured in the same run. The last
line is "goals met: N/M". Quick mode (the default) stays under ten minutes on a loaded
two-core machine; --full takes more samples.
"""
import asyncio
import json
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BENCH = pathlib.Path(__file__).resolve().parent
PROXY_DELAY = 0.025  # seconds, each direction
STOP_BOUND = 3.0  # a stop that takes longer is cut off and counted at this
STALLED_SHOP = "/sekkotsu-seitai/shop/101001/"


class Figure:
    def __init__(self, name, goal, unit, samples, met, note=""):
        self.name, self.goal, self.unit, self.samples, self.met, self.note = (
            name, goal, unit, samples, met, note)


def spread(samples):
    return min(samples), statistics.median(samples), max(samples)


class DemoSite:
    """quelmo-demo-site as a child process, on a free loopback port."""

    def __init__(self, build, *args, record=None):
        command = [str(build / "bin/quelmo-demo-site"), *args]
        if record:
            command += ["--record", str(record)]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        self.base = self.process.stdout.readline().strip()
        if not self.base.startswith("http://127.0.0.1:"):
            raise RuntimeError("the demo site did not start")
        self.port = int(self.base.rsplit(":", 1)[1])

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)


def wait_child(process, bound=None, since=None):
    """Waits for process; returns (seconds since `since` or since the call, exit status). A
    child still running after bound seconds is killed."""
    timer = None
    if bound is not None:
        timer = threading.Timer(bound, process.kill)
        timer.start()
    start = since if since is not None else time.monotonic()
    _, status = os.waitpid(process.pid, 0)
    waited = time.monotonic() - start
    if timer:
        timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    return waited, process.returncode


def harvest(build, site, work, pref, categories=(1, 2), pause_ms=0, out="out.csv", extra=()):
    """One quelmo-harvest run; returns (wall seconds, exit status, peak resident KiB)."""
    command = [str(build / "bin/quelmo-harvest"), "--out", str(work / out), "--site", site,
               "--pref", pref, "--pause-ms", str(pause_ms), *extra]
    for category in categories:
        command += ["--category", str(category)]
    # GNU time reads the peak from a child it forks itself: a child of this process would also
    # count the pages of this interpreter it held before its exec.
    peak_file = work / "peak-kib"
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(peak_file), *command],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status = wait_child(process)
    return time.monotonic() - start, status, int(peak_file.read_text().split()[-1])


def records(path):
    with open(path) as lines:
        return [json.loads(line) for line in lines if line.strip()]


def engine_and_peer(build, work, rounds):
    """The engine's CPU per page and our scan per page (quelmo_page_work), the Python peer's."""
    pages = work / "detail-pages"
    ours = json.loads(subprocess.check_output(
        [str(build / "bin/quelmo_page_work"), "--shops", "500", "--rounds", str(rounds),
         "--dump", str(pages)], text=True))
    peer = json.loads(subprocess.check_output(
        ["/usr/bin/python3", str(BENCH / "peer_scan.py"), str(pages), str(rounds)],
        text=True))
    return ours, peer


def stop_latency_cli(build, work, samples):
    """SIGINT to quelmo-harvest while the first shop's page stalls: seconds until it is gone."""
    record = work / "stall-record.jsonl"
    latencies = []
    with DemoSite(build, "--shops", "3", "--fault", STALLED_SHOP + "=stall", "--stall-ms",
                  "600000", record=record) as site:
        for _ in range(samples):
            before = len(records(record))
            process = subprocess.Popen(
                [str(build / "bin/quelmo-harvest"), "--out", str(work / "stop.csv"), "--site",
                 site.base, "--category", "1", "--pref", "1", "--pause-ms", "0"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The listing is recorded once served; the stalled shop is asked right after it.
            deadline = time.monotonic() + 10
            while len(records(record)) == before and time.monotonic() < deadline:
                time.sleep(0.01)
            time.sleep(0.3)
            signalled = time.monotonic()
            process.send_signal(signal.SIGINT)
            waited, _ = wait_child(process, STOP_BOUND, since=signalled)
            latencies.append(min(waited, STOP_BOUND))
    return latencies


def stop_latency_and_memory_window(build, work, samples):
    """The window's figures, from quelmo_window_bench; None when it is not built."""
    program = build / "bin/quelmo_window_bench"
    if not program.exists():
        return None
    with DemoSite(build, "--shops", "500") as site, \
            DemoSite(build, "--shops", "3", "--fault", STALLED_SHOP + "=stall", "--stall-ms",
                     "600000") as stalling:
        runtime = work / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(runtime))
        output = subprocess.check_output(
            [str(program), "--site", site.base, "--stall-site", stalling.base, "--stall-path",
             STALLED_SHOP, "--samples", str(samples), "--work", str(work)],
            text=True, env=env, timeout=900)
    return json.loads(output.strip().splitlines()[-1])


def connections_per_run(build, work, runs):
    """Connections a keep-alive demo site sees in a 100-page run (one listing, 99 shops)."""
    counts = []
    for run in range(runs):
        record = work / f"connections-{run}.jsonl"
        with DemoSite(build, "--shops", "99", record=record) as site:
            harvest(build, site.base, work, "1", categories=(1,))
        served = records(record)
        counts.append(len({line["connection"] for line in served}))
        if len(served) != 100:
            raise RuntimeError(f"a 100-page run made {len(served)} requests")
    return counts


class DelayProxy:
    """A loopback TCP proxy that delivers every byte PROXY_DELAY late in each direction, and
    takes one round trip to open a connection, as a TCP handshake over such a link does."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.loop = asyncio.new_event_loop()
        ready = threading.Event()
        self.thread = threading.Thread(target=self._run, args=(ready,), daemon=True)
        self.thread.start()
        ready.wait()

    def _run(self, ready):
        asyncio.set_event_loop(self.loop)
        server = self.loop.run_until_complete(
            asyncio.start_server(self._connection, "127.0.0.1", 0))
        self.port = server.sockets[0].getsockname()[1]
        ready.set()
        self.loop.run_forever()

    async def _connection(self, client_reader, client_writer):
        await asyncio.sleep(2 * PROXY_DELAY)
        site_reader, site_writer = await asyncio.open_connection("127.0.0.1", self.target_port)
        await asyncio.gather(self._pipe(client_reader, site_writer),
                             self._pipe(site_reader, client_writer))

    async def _pipe(self, reader, writer):
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                await asyncio.sleep(max(0.0, due - self.loop.time()))
                if not data:
                    writer.close()
                    return
                writer.write(data)
                await writer.drain()

        delivery = asyncio.ensure_future(deliver())
        try:
            while True:
                data = await reader.read(65536)
                queue.put_nowait((self.loop.time() + PROXY_DELAY, data))
                if not data:
                    break
        except ConnectionError:
            queue.put_nowait((self.loop.time(), b""))
        try:
            await delivery
        except ConnectionError:
            pass

    def close(self):
        async def shutdown():
            tasks = [t for t in asyncio.all_tasks() if t is not asyncio.current_task()]
            for task in tasks:
                task.cancel()
            await asyncio.gather(*tasks, return_exceptions=True)
            self.loop.stop()

        asyncio.run_coroutine_threadsafe(shutdown(), self.loop)
        self.thread.join()
        self.loop.close()


def proxied_run(build, work, runs):
    """100-page runs with the real 1000 ms pause through the delaying proxy, against the floor
    of pages x (pause + one round trip)."""
    pages = 100
    floor = pages * (1.0 + 2 * PROXY_DELAY)
    ratios = []
    with DemoSite(build, "--shops", "99") as site:
        proxy = DelayProxy(site.port)
        for _ in range(runs):
            wall, status, _ = harvest(build, f"http://127.0.0.1:{proxy.port}", work, "1",
                                      categories=(1,), pause_ms=1000)
            if status != 0:
                raise RuntimeError(f"the proxied run ended with {status}")
            ratios.append(wall / floor - 1)
        proxy.close()
    return ratios


def csv_addresses(path):
    """The detail addresses (last column) of a file of this tool, without scheme and host."""
    addresses = set()
    with open(path, "rb") as rows:
        next(rows)
        for row in rows:
            url = row.rstrip(b"\r\n").rsplit(b",", 1)[1].strip(b'"').decode()
            addresses.add("/" + url.split("://", 1)[1].split("/", 1)[1])
    return addresses


def repeat_runs(build, work):
    """Tokyo's clinics and salons, every page (2,090 shops on 105 listing pages): a full run, then
    a repeat run with --since the first run's file, over the same shops and over a site where
    1 % of the shops were replaced. Each run's time at the real pause is taken as its wall time
    at no pause plus its pages x 1000 ms. Returns (full pages, full seconds, repeat pages,
    repeat detail pages, repeat seconds, new shops, new shops asked, others asked)."""
    every_page = ("--all-pages",)

    def run(site, record_from, out, extra=()):
        before = len(records(record_from)) if record_from.exists() else 0
        wall, status, _ = harvest(build, site.base, work, "13", out=out, extra=every_page + extra)
        if status != 0:
            raise RuntimeError(f"a repeat-run bench run ended with {status}")
        served = records(record_from)[before:]
        return wall, served

    record = work / "repeat.jsonl"
    with DemoSite(build, record=record) as site:
        full_wall, full = run(site, record, "first.csv")
        repeat_wall, repeat = run(site, record, "repeat.csv", ("--since", str(work / "first.csv")))
    full_time = full_wall + len(full) * 1.0
    repeat_time = repeat_wall + len(repeat) * 1.0
    repeat_details = [line for line in repeat if "/shop/" in line["path"]]

    # 1 %: the second walk of each listing replaces 1 % of its shops. The shops it must ask are
    # those a site already in its second generation links that the first run's file lacks.
    turnover = ("--turnover", "1", "--seed", "11")
    record = work / "turnover.jsonl"
    with DemoSite(build, *turnover, record=record) as site:
        run(site, record, "t-first.csv")
        _, turned = run(site, record, "t-repeat.csv", ("--since", str(work / "t-first.csv")))
    with DemoSite(build, *turnover, "--generation", "2", record=work / "gen2.jsonl") as site:
        run(site, work / "gen2.jsonl", "t-second-generation.csv")
    new = csv_addresses(work / "t-second-generation.csv") - csv_addresses(work / "t-first.csv")
    asked = {line["path"] for line in turned if "/shop/" in line["path"]}
    return (len(full), full_time, len(repeat), len(repeat_details), repeat_time, len(new),
            len(asked & new), len(asked - new))


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    full = "--full" in sys.argv
    runs = 5 if full else 3
    figures = []
    with tempfile.TemporaryDirectory(prefix="quelmo-bench-") as scratch:
        work = pathlib.Path(scratch)

        ours, peer = engine_and_peer(build, work, runs)
        big_walls, big_peaks, small_peaks = [], [], []
        with DemoSite(build, "--shops", "500") as site:
            for _ in range(runs):
                wall, status, peak = harvest(build, site.base, work, "1,2")
                if status != 0:
                    raise RuntimeError(f"the 2,000-shop run ended with {status}")
                big_walls.append(wall * 1e6 / ours["pages"])
                big_peaks.append(peak)
        with DemoSite(build, "--shops", "50") as site:
            for _ in range(runs):
                small_peaks.append(harvest(build, site.base, work, "1,2")[2])

        engine = ours["engine_us_per_page"]
        ratios = [e / f * 100 for e, f in zip(engine, big_walls)]
        figures.append(Figure(
            "engine CPU per page / loopback fetch per page", "<= 2 %", "%", ratios,
            statistics.median(ratios) <= 2,
            f"engine {statistics.median(engine):.0f} us/page, of which the CSV row with its "
            f"flush to disk {statistics.median(ours['csv_us_per_page']):.0f} us; "
            f"run wall {statistics.median(big_walls):.0f} us/page"))
        speedups = [p / o for p, o in zip(peer["us_per_page"], ours["scan_us_per_page"])]
        figures.append(Figure(
            "Python peer (bs4 + lxml) / our scan, per page", ">= 50 x", "x", speedups,
            statistics.median(speedups) >= 50,
            f"peer {statistics.median(peer['us_per_page']):.0f} us, ours "
            f"{statistics.median(ours['scan_us_per_page']):.1f} us per detail page"))
        figures.append(Figure("peak RSS, quelmo-harvest, 2,000 shops", "<= 15 MB", "MB",
                              [kib * 1024 / 1e6 for kib in big_peaks],
                              statistics.median(big_peaks) * 1024 / 1e6 <= 15))
        growth = [(b - s) * 1024 / 1e6 for b, s in zip(sorted(big_peaks), sorted(small_peaks))]
        figures.append(Figure("RSS growth, 200 -> 2,000 shops", "<= 1 MB", "MB", growth,
                              statistics.median(growth) <= 1,
                              f"200 shops: {statistics.median(small_peaks) * 1024 / 1e6:.1f} MB"))

        window = stop_latency_and_memory_window(build, work, 10)
        if window:
            peaks = [kib * 1024 / 1e6 for kib in window["peak_kib"]]
            figures.append(Figure("peak RSS, window during a 2,000-shop run", "<= 80 MB", "MB",
                                  peaks, statistics.median(peaks) <= 80))
            stops = [ms for ms in window["stop_ms"]]
            figures.append(Figure("stop latency, window, stalled fetch", "<= 50 ms", "ms", stops,
                                  statistics.median(stops) <= 50,
                                  f"cut off at {STOP_BOUND * 1000:.0f} ms"))
        else:
            for name, goal in (("peak RSS, window during a 2,000-shop run", "<= 80 MB"),
                               ("stop latency, window, stalled fetch", "<= 50 ms")):
                figures.append(Figure(name, goal, "", [], False, "quelmo_window_bench not built"))

        stops = [s * 1000 for s in stop_latency_cli(build, work, 10)]
        figures.append(Figure("stop latency, quelmo-harvest SIGINT, stalled fetch", "<= 50 ms",
                              "ms", stops, statistics.median(stops) <= 50,
                              f"cut off at {STOP_BOUND * 1000:.0f} ms"))

        connections = connections_per_run(build, work, runs)
        figures.append(Figure("connections per 100-page run, keep-alive site", "1", "",
                              connections, statistics.median(connections) == 1))

        (full_pages, full_time, repeat_pages, repeat_details, repeat_time, new, new_asked,
         others_asked) = repeat_runs(build, work)
        figures.append(Figure(
            "repeat run --since, 2,090 shops, every page / full run", "<= 1/15", "",
            [repeat_time / full_time], repeat_details == 0 and repeat_time / full_time <= 1 / 15,
            f"{repeat_pages} pages ({repeat_details} detail) in {repeat_time:.0f} s against "
            f"{full_pages} pages in {full_time:.0f} s, at 1000 ms a page"))
        figures.append(Figure(
            "repeat run --since, 1 % new shops: shops asked / new shops", "1", "",
            [new_asked / new if new else 0], new > 0 and new_asked == new and others_asked == 0,
            f"{new} new shops, {new_asked} of them asked, {others_asked} other shops asked"))

        proxied = [r * 100 for r in proxied_run(build, work, 3 if full else 1)]
        figures.append(Figure("100 pages, 1000 ms pause, 25 ms proxy: wall over floor", "<= 3 %",
                              "%", proxied, statistics.median(proxied) <= 3,
                              f"floor {100 * (1000 + 2 * PROXY_DELAY * 1000):.0f} ms"))

    print(f"{'figure':<56} {'goal':>9} {'min':>9} {'median':>9} {'max':>9}  result")
    for f in figures:
        if f.samples:
            low, mid, high = spread(f.samples)
            values = f"{low:9.2f} {mid:9.2f} {high:9.2f}"
        else:
            values = f"{'-':>9} {'-':>9} {'-':>9}"
        print(f"{f.name:<56} {f.goal:>9} {values}  {'met' if f.met else 'MISSED'} {f.unit}"
              + (f"  ({f.note})" if f.note else ""))
    print(f"goals met: {sum(f.met for f in figures)}/{len(figures)}")


if __name__ == "__main__":
    main()

"""The three browser engines as page_bench drives them, each from its Debian package, on node-free
protocols of Python's standard library: Chromium over its DevTools pipe, Firefox over Marionette
(its own TCP protocol) and WebKitGTK's MiniBrowser over classic WebDriver (HTTP), under a private
Xvfb. Each opens a page of a viewport's size in CSS pixels at a device pixel ratio, runs script in
it, clicks at a point of the viewport and lists its processes, its X server's too.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from xserver import Server  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def process_tree(root):
    """`root` and every process below it."""
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    parents[int(name)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    tree = {root}
    grown = True
    while grown:
        below = {p for p, parent in parents.items() if parent in tree} - tree
        tree |= below
        grown = bool(below)
    return tree


def kind_of(pid, default):
    """A Chromium process's --type, else the program's name."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # A process that renames itself leaves its arguments as one string.
            argv = f.read().replace(b"\0", b" ").split()
    except OSError:
        return None
    kind = next((a[7:].decode() for a in argv if a.startswith(b"--type=")), None)
    if kind:
        return kind
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip() or default
    except OSError:
        return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(test, seconds, what):
    end = time.monotonic() + seconds
    while True:
        try:
            if test():
                return
        except (OSError, RuntimeError):
            pass
        if time.monotonic() > end:
            raise RuntimeError(what)
        time.sleep(0.1)


class Engine:
    """What every engine offers; `root` is the process whose tree is the browser."""
    name = ""
    x = None

    def processes(self):
        kinds = {}
        for pid in process_tree(self.root):
            kind = kind_of(pid, "browser")
            if kind:
                kinds[pid] = kind
        if self.x:
            kinds[self.x.process.pid] = "X"
        return kinds

    def open(self, url):
        self.navigate(url)
        wait_until(lambda: self.evaluate("return document.readyState") == "complete", 20,
                   f"{url} did not load")


class Chromium(Engine):
    """Headless Chromium with software rendering, over --remote-debugging-pipe: JSON messages
    ended by a zero byte on file descriptors 3 (to it) and 4 (from it)."""
    name = "chromium"
    package = "chromium"

    @staticmethod
    def found():
        return shutil.which("chromium") or shutil.which("chromium-browser")

    def version(self):
        return self.call("Browser.getVersion")["product"]

    def __init__(self, width, height, ratio):
        self.profile = tempfile.mkdtemp(prefix="caldovan-bench-")
        to_child, self._out = os.pipe()
        self._in, from_child = os.pipe()

        def descriptors():
            # Moved out of the way first, so that neither lands on the other's number.
            a, b = os.dup(to_child) + 10, os.dup(from_child) + 10
            os.dup2(to_child, a)
            os.dup2(from_child, b)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [self.found(), "--headless", "--disable-gpu", "--remote-debugging-pipe",
                f"--window-size={width},{height}", "--no-first-run", "--disable-quic",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={self.profile}"]
        if os.getuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses root otherwise
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=descriptors, pass_fds=(3, 4), close_fds=True)
        self.root = self.process.pid
        os.close(to_child)
        os.close(from_child)
        self._buffer = b""
        self._next = 0
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        target = page["targetId"] if page else self.call("Target.createTarget",
                                                          url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width,
                  height=height, deviceScaleFactor=ratio, mobile=False)

    def call(self, method, session=False, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._out, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self._buffer:
                chunk = os.read(self._in, 1 << 16)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe")
                self._buffer += chunk
            text, self._buffer = self._buffer.split(b"\0", 1)
            reply = json.loads(text)
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, body):
        result = self.call("Runtime.evaluate", session=True,
                           expression=f"(async () => {{ {body} }})()", returnByValue=True,
                           awaitPromise=True)
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", session=True, url=url)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                      button="left", clickCount=1)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", session=True,
                                          format="png")["data"])

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(timeout=10)
        except (RuntimeError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self._in)
        os.close(self._out)
        shutil.rmtree(self.profile, ignore_errors=True)


class Firefox(Engine):
    """Headless Firefox ESR over Marionette: each message is its length in decimal, a colon and
    a JSON array, [0, id, command, parameters] out and [1, id, error, result] back."""
    name = "firefox"
    package = "firefox-esr"

    @staticmethod
    def found():
        return shutil.which("firefox-esr") or shutil.which("firefox")

    def version(self):
        return f"Firefox {self.capabilities.get('browserVersion', '?')}"

    def __init__(self, width, height, ratio):
        self.profile = tempfile.mkdtemp(prefix="caldovan-bench-")
        port = free_port()
        prefs = {"marionette.port": port, "layout.css.devPixelsPerPx": str(float(ratio)),
                 "browser.shell.checkDefaultBrowser": False,
                 "datareporting.policy.dataSubmissionEnabled": False,
                 "toolkit.telemetry.reportingpolicy.firstRun": False,
                 "browser.startup.homepage_override.mstone": "ignore",
                 "app.update.disabledForTesting": True, "browser.aboutwelcome.enabled": False}
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        env = dict(os.environ, MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height))
        self.process = subprocess.Popen(
            [self.found(), "--headless", "--marionette", "--no-remote", "--profile", self.profile,
             "about:blank"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.root = self.process.pid
        self.socket = None
        wait_until(lambda: self._connect(port), 30, "Firefox did not open Marionette")
        self._buffer = b""
        self._next = 0
        self._read()  # its greeting
        self.capabilities = self.call("WebDriver:NewSession",
                                      capabilities={"alwaysMatch": {}})["capabilities"]
        # The window's size gives the viewport's once its chrome is taken off.
        inner = self.evaluate("return [innerWidth, innerHeight]")
        rect = self.call("WebDriver:GetWindowRect")
        self.call("WebDriver:SetWindowRect", width=rect["width"] + width - inner[0],
                  height=rect["height"] + height - inner[1])

    def _connect(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=60)
        return True

    def _read(self):
        while b":" not in self._buffer:
            self._buffer += self.socket.recv(1 << 16)
        length, rest = self._buffer.split(b":", 1)
        while len(rest) < int(length):
            chunk = self.socket.recv(1 << 16)
            if not chunk:
                raise RuntimeError("Firefox closed Marionette")
            rest += chunk
        self._buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def call(self, command, **params):
        self._next += 1
        text = json.dumps([0, self._next, command, params]).encode()
        self.socket.sendall(str(len(text)).encode() + b":" + text)
        while True:
            reply = self._read()
            if reply[0] == 1 and reply[1] == self._next:
                if reply[2]:
                    raise RuntimeError(f"{command}: {reply[2]}")
                result = reply[3]
                return result.get("value", result) if isinstance(result, dict) else result

    def evaluate(self, body):
        return self.call("WebDriver:ExecuteAsyncScript", args=[],
                         script=f"const done = arguments[arguments.length - 1]; "
                                f"(async () => {{ {body} }})().then(done, (e) => done(String(e)));")

    def navigate(self, url):
        self.call("WebDriver:Navigate", url=url)

    def click(self, x, y):
        self.call("WebDriver:PerformActions", actions=[{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])
        self.call("WebDriver:ReleaseActions")

    def screenshot(self):
        return base64.b64decode(self.call("WebDriver:TakeScreenshot", full=False, hash=False))

    def close(self):
        try:
            self.call("Marionette:Quit")
            self.process.wait(timeout=10)
        except (RuntimeError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        if self.socket:
            self.socket.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class WebKit(Engine):
    """WebKitGTK's MiniBrowser over WebKitWebDriver, under a private Xvfb, with the DMA-BUF
    renderer off: without a GPU it would composite in llvmpipe, whose cores say nothing of the
    page. The screen's ratio is GDK_SCALE's."""
    name = "webkit"
    package = "webkit2gtk-driver"

    @staticmethod
    def found():
        return shutil.which("WebKitWebDriver") and os.access(MINIBROWSER, os.X_OK)

    def version(self):
        return f"WebKitGTK {self.capabilities.get('browserVersion', '?')}"

    def __init__(self, width, height, ratio, env=None):
        self.x = Server(f"{(width + 200) * ratio}x{(height + 200) * ratio}x24")
        port = free_port()
        # One locale whatever the caller's, which may be one that WebKitGTK reports as "C".
        self.env = dict(self.x.env, WEBKIT_DISABLE_DMABUF_RENDERER="1", GDK_SCALE=str(ratio),
                        LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", **(env or {}))
        self.env.pop("LANGUAGE", None)
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.root = self.process.pid
        self.base = f"http://127.0.0.1:{port}"
        wait_until(lambda: self._request("GET", "/status") is not None, 20,
                   "WebKitWebDriver did not start")
        options = {"binary": MINIBROWSER, "args": ["--automation"]}
        reply = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": options}}})
        self.session = reply["sessionId"]
        self.capabilities = reply.get("capabilities", {})
        inner = self.evaluate("return [innerWidth, innerHeight]")
        rect = self.call("GET", "window/rect")
        self.call("POST", "window/rect", {"width": rect["width"] + width - inner[0],
                                          "height": rect["height"] + height - inner[1]})

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.read().decode(errors='replace')}")

    def call(self, method, path, body=None):
        return self._request(method, f"/session/{self.session}/{path}", body)

    def evaluate(self, body):
        return self.call("POST", "execute/async", {"args": [], "script":
                         f"const done = arguments[arguments.length - 1]; "
                         f"(async () => {{ {body} }})().then(done, (e) => done(String(e)));"})

    def navigate(self, url):
        self.call("POST", "url", {"url": url})

    def click(self, x, y):
        self.call("POST", "actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.call("DELETE", "actions")

    def screenshot(self):
        return base64.b64decode(self.call("GET", "screenshot"))

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.session}")
        except (RuntimeError, OSError):
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.x.close()


ENGINES = {e.name: e for e in (Chromium, Firefox, WebKit)}

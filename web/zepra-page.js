// The page around the program: the canvas it draws on, the key and mouse events it takes,
// its beeps, and the files it works on in its folder /home/user (the in-memory file system).
//
// The program (zepra.js, zepra.wasm) asks for what it needs through Module.zepraPage.
// With ?replay=SCRIPT&file=NAME... in the address the page fetches the script and the files
// from beside itself and runs the program under the replay script instead of the canvas.
"use strict";

(function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  const FOLDER = "/home/user";
  // Keys whose browser action stays (reload, full screen, developer tools); the program still
  // gets them.
  const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusLine = document.getElementById("status");
  const fileList = document.getElementById("files");
  const openButton = document.getElementById("open");
  const fileInput = document.getElementById("file");

  const params = new URLSearchParams(location.search);
  const replayScript = params.get("replay");
  const replayFiles = params.getAll("file");

  // Times for the benchmark and the tests (milliseconds since the navigation started).
  const timing = { started: null, firstShown: null, firstWait: null, lastBeep: null, ended: null };

  function setStatus(text, problem) {
    statusLine.textContent = text;
    statusLine.classList.toggle("problem", !!problem);
  }

  // ---- the screen ---------------------------------------------------------------------------
  // The canvas holds the screen's 640 x 480 pixels; it is shown at the largest whole number
  // of device pixels per screen pixel that fits the window.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.getBoundingClientRect();
    const width = document.documentElement.clientWidth - 2 * room.left;
    const height = window.innerHeight - room.top - 12;
    const scale = Math.max(1, Math.floor(Math.min((width * ratio) / WIDTH, (height * ratio) / HEIGHT)));
    canvas.style.width = (WIDTH * scale) / ratio + "px";
    canvas.style.height = (HEIGHT * scale) / ratio + "px";
  }
  window.addEventListener("resize", fitCanvas);
  fitCanvas();

  // ---- input --------------------------------------------------------------------------------
  const KEY_DOWN = 0, KEY_UP = 1, MOUSE_MOVE = 2, BUTTON_DOWN = 3, BUTTON_UP = 4;
  const events = [];
  const keysDown = new Map(); // code -> key, to let them go when the page loses the focus
  let wake = null;

  function queue(event) {
    events.push(event);
    if (wake) wake();
  }

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
  }

  canvas.addEventListener("keydown", (e) => {
    audio.unlock();
    keysDown.set(e.code, e.key);
    queue({ type: KEY_DOWN, code: e.code, key: e.key, mods: modifiers(e), repeat: e.repeat });
    if (!BROWSER_KEYS.has(e.code)) e.preventDefault();
  });
  canvas.addEventListener("keyup", (e) => {
    keysDown.delete(e.code);
    queue({ type: KEY_UP, code: e.code, key: e.key, mods: modifiers(e) });
    if (!BROWSER_KEYS.has(e.code)) e.preventDefault();
  });
  // Keys held when the focus leaves would stay down for the program: they are let go.
  canvas.addEventListener("blur", () => {
    for (const [code, key] of keysDown) queue({ type: KEY_UP, code, key, mods: 0 });
    keysDown.clear();
  });

  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - r.left) * WIDTH) / r.width),
      y: Math.floor(((e.clientY - r.top) * HEIGHT) / r.height),
    };
  }
  // The platform's buttons: 0 left, 1 right, 2 middle; the browser's: 0 left, 1 middle, 2 right.
  const BUTTONS = { 0: 0, 1: 2, 2: 1 };

  canvas.addEventListener("pointerdown", (e) => {
    if (!(e.button in BUTTONS)) return;
    audio.unlock();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    const p = screenPoint(e);
    queue({ type: BUTTON_DOWN, button: BUTTONS[e.button], x: p.x, y: p.y });
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    if (!(e.button in BUTTONS)) return;
    const p = screenPoint(e);
    queue({ type: BUTTON_UP, button: BUTTONS[e.button], x: p.x, y: p.y });
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", (e) => {
    const p = screenPoint(e);
    queue({ type: MOUSE_MOVE, x: p.x, y: p.y });
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // ---- beeps --------------------------------------------------------------------------------
  // A short square tone and a pause, so that two beeps in a row are heard as two. Browsers
  // let a page sound only after the user has pressed a key or a button on it.
  const audio = {
    context: null,
    next: 0,
    unlock() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!this.context && Context) this.context = new Context();
      if (this.context && this.context.state === "suspended") this.context.resume();
    },
    beep() {
      const ac = this.context;
      if (!ac || ac.state !== "running") return;
      const start = Math.max(ac.currentTime, this.next);
      if (start - ac.currentTime > 2) return; // a burst: the rest are counted, not played
      const tone = ac.createOscillator();
      const gain = ac.createGain();
      tone.type = "square";
      tone.frequency.value = 880;
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(0.15, start + 0.01);
      gain.gain.setValueAtTime(0.15, start + 0.11);
      gain.gain.linearRampToValueAtTime(0, start + 0.12);
      tone.connect(gain).connect(ac.destination);
      tone.start(start);
      tone.stop(start + 0.12);
      this.next = start + 0.2;
      page.sounded += 1;
    },
  };

  // ---- files --------------------------------------------------------------------------------
  // A name the program can type and open: printable ASCII without the wildcards ? and *
  // (its fields hold Latin-1 text, its file names reach the file system byte for byte).
  function usableName(name) {
    const cleaned = name.replace(/[^\x20-\x7e]|[?*/\\]/g, "_").replace(/^\.+/, "_");
    return cleaned.length ? cleaned : "file";
  }

  let listed = "";
  function refreshFiles() {
    const FS = Module.FS;
    if (!FS) return;
    const entries = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === "." || name === "..") continue;
      const st = FS.stat(FOLDER + "/" + name);
      if (FS.isFile(st.mode)) entries.push({ name, size: st.size, time: +st.mtime });
    }
    entries.sort((a, b) => a.name.localeCompare(b.name));
    const signature = JSON.stringify(entries);
    if (signature === listed) return;
    listed = signature;
    fileList.replaceChildren();
    if (!entries.length) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = "No files yet: open one.";
      fileList.append(li);
    }
    for (const entry of entries) {
      const li = document.createElement("li");
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = entry.name;
      const size = document.createElement("span");
      size.className = "size";
      size.textContent = entry.size.toLocaleString("en") + " bytes";
      const link = document.createElement("a");
      link.textContent = "Download";
      link.href = "#";
      link.download = entry.name;
      link.dataset.name = entry.name;
      link.addEventListener("click", () => {
        // The file as it is now, not as it was when the list was made.
        const blob = new Blob([FS.readFile(FOLDER + "/" + entry.name)], { type: "application/octet-stream" });
        link.href = URL.createObjectURL(blob);
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      });
      li.append(name, size, link);
      fileList.append(li);
    }
  }

  openButton.addEventListener("click", () => fileInput.click());
  fileInput.addEventListener("change", async () => {
    const put = [];
    for (const file of fileInput.files) {
      const name = usableName(file.name);
      Module.FS.writeFile(FOLDER + "/" + name, new Uint8Array(await file.arrayBuffer()));
      put.push(name === file.name ? name : `${name} (for ${file.name})`);
    }
    fileInput.value = "";
    refreshFiles();
    if (put.length) setStatus(`Opened ${put.join(", ")}: type its name as the input path.`);
    canvas.focus();
  });

  // ---- what the program calls ---------------------------------------------------------------
  const page = {
    takeEvent: () => events.shift() || null,
    eventsWaiting: () => events.length,
    // Gives the browser the thread until input arrives or `ms` have passed (0: only lets the
    // browser run what waits, as a task of its own).
    sleep(ms) {
      if (ms > 0) {
        if (timing.firstWait === null) timing.firstWait = performance.now();
        page.waits += 1;
        refreshFiles();
      }
      return new Promise((resolve) => {
        if (ms <= 0 || events.length) {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve();
          channel.port2.postMessage(0);
          return;
        }
        const timer = setTimeout(() => {
          wake = null;
          resolve();
        }, ms);
        wake = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
      });
    },
    show(image, top, rows) {
      context.putImageData(image, 0, 0, 0, top, WIDTH, rows);
      if (timing.firstShown === null) timing.firstShown = performance.now();
    },
    beep() {
      page.beeps += 1;
      timing.lastBeep = performance.now();
      audio.beep();
    },
    setTitle(text) {
      document.title = text === "Zepra" ? text : `${text} – Zepra`;
    },
    setIcon(image) {
      const icon = document.createElement("canvas");
      icon.width = icon.height = 32;
      icon.getContext("2d").putImageData(image, 0, 0);
      document.querySelector("link[rel=icon]").href = icon.toDataURL("image/png");
    },
    ended(code) {
      timing.ended = performance.now();
      page.exitCode = code;
      canvas.classList.add("ended");
      refreshFiles();
      if (replayScript) {
        setStatus(`The replay of ${replayScript} ended with exit code ${code}.`, code !== 0);
      } else {
        setStatus(`The program has ended (exit code ${code}). Its files stay here for download; ` +
          "reload the page to start it again.", code !== 0);
      }
    },
    // For the tests and the benchmark: how often the program has waited for input, how
    // often it beeped and how many of those were heard, its exit code once it has ended, and
    // when things happened.
    waits: 0,
    beeps: 0,
    sounded: 0,
    exitCode: null,
    timing,
  };

  async function fetchInto(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    Module.FS.writeFile(FOLDER + "/" + name.split("/").pop(), new Uint8Array(await response.arrayBuffer()));
  }

  window.Module = {
    zepraPage: page,
    canvas,
    arguments: replayScript ? ["--replay", replayScript.split("/").pop()] : [],
    preRun: [
      () => {
        Module.FS.mkdirTree(FOLDER);
        Module.FS.chdir(FOLDER);
        if (!replayScript) return;
        Module.addRunDependency("replay files");
        Promise.all([replayScript, ...replayFiles].map(fetchInto)).then(
          () => Module.removeRunDependency("replay files"),
          (error) => setStatus(`The replay cannot start: ${error.message}`, true));
      },
    ],
    onRuntimeInitialized() {
      refreshFiles();
      if (replayScript) setStatus(`Replaying ${replayScript}…`);
      else setStatus("Open a file to convert: the program's folder holds only what you open here.");
      canvas.focus();
      timing.started = performance.now(); // the program's main follows
    },
    print: (text) => console.log(text),
    printErr(text) {
      console.error(text);
      setStatus(text, true);
    },
    onAbort(what) {
      setStatus(`The program stopped: ${what}`, true);
    },
  };
})();

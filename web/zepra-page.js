// The page around the program: the canvas it draws on, the key and mouse events it takes,
// its beeps, the files it works on in its folder /home/user (the in-memory file system, kept
// in the browser's IndexedDB between visits), and a text view of its screen for a screen
// reader.
//
// The program (zepra.js, zepra.wasm) asks for what it needs through Module.zepraPage.
// With ?replay=SCRIPT&file=NAME... in the address the page fetches the script and the files
// from beside itself and runs the program under the replay script instead of the canvas; a
// replay neither reads nor keeps the stored files.
"use strict";

(function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  const FOLDER = "/home/user";
  // Keys whose browser action stays (reload, full screen, developer tools); the program still
  // gets them.
  const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);
  // The key that the program never gets: on the screen it moves the focus to the page's
  // buttons, anywhere else on the page it brings the focus back to the screen.
  const WAY_OUT = "Escape";

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const stage = $("stage");
  const statusLine = $("status");
  const fileList = $("files");
  const openButton = $("open");
  const fullscreenButton = $("fullscreen");
  const restartButton = $("restart");
  const fileInput = $("file");
  const loading = $("loading");

  const params = new URLSearchParams(location.search);
  const replayScript = params.get("replay");
  const replayFiles = params.getAll("file");

  // Times for the benchmark and the tests (milliseconds since the navigation started).
  const timing = { started: null, firstShown: null, firstWait: null, lastBeep: null, ended: null };
  let ready = false; // the program waits for input: the screen and Open… take it
  let ended = false;

  function setStatus(text, problem) {
    statusLine.textContent = text;
    statusLine.classList.toggle("problem", !!problem);
  }

  // A handler whose failure is said on the page rather than lost in the console.
  // What the program calls must not throw into it (an error there would stop the program):
  // a failure is said on the page and the program goes on.
  const shielded = (what, f) => (...args) => {
    try {
      return f(...args);
    } catch (error) {
      console.error(error);
      setStatus(`${what} failed: ${error && error.message ? error.message : error}`, true);
      return undefined;
    }
  };
  const guarded = (what, f) => async (...args) => {
    try {
      return await f(...args);
    } catch (error) {
      setStatus(`${what} failed: ${error && error.message ? error.message : error}`, true);
      return undefined;
    }
  };

  // ---- the screen ---------------------------------------------------------------------------
  // The canvas holds the screen's 640 x 480 pixels; it is shown at the largest whole number of
  // device pixels per screen pixel that fits the room it has (the window below the canvas's
  // top, or the whole screen in full screen), so that the browser's zoom enlarges it too.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    let width, height;
    if (document.fullscreenElement === stage) {
      width = stage.clientWidth;
      height = stage.clientHeight;
    } else {
      // Below the screen: the buttons, the status and the note on the keys.
      const top = canvas.getBoundingClientRect().top + window.scrollY;
      const left = $("left").getBoundingClientRect();
      const below = left.bottom - canvas.getBoundingClientRect().bottom + 10;
      width = document.documentElement.clientWidth - 2 * stage.getBoundingClientRect().left - 4;
      height = window.innerHeight - top - below;
    }
    const scale = Math.max(1, Math.floor(Math.min((width * ratio) / WIDTH, (height * ratio) / HEIGHT)));
    canvas.style.width = (WIDTH * scale) / ratio + "px";
    canvas.style.height = (HEIGHT * scale) / ratio + "px";
    page.scale = scale;
  }
  let ratioQuery = null;
  function watchRatio() {
    // The zoom changes devicePixelRatio, which a resize does not always follow.
    if (ratioQuery) ratioQuery.removeEventListener("change", onRatio);
    ratioQuery = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    ratioQuery.addEventListener("change", onRatio);
  }
  function onRatio() {
    watchRatio();
    fitCanvas();
  }
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", () => {
    fullscreenButton.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
    fitCanvas();
    if (document.fullscreenElement && !ended) canvas.focus();
  });
  fullscreenButton.addEventListener("click", guarded("Full screen", async () => {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await stage.requestFullscreen();
  }));
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;

  // ---- input --------------------------------------------------------------------------------
  const KEY_DOWN = 0, KEY_UP = 1, MOUSE_MOVE = 2, BUTTON_DOWN = 3, BUTTON_UP = 4;
  const events = [];
  const keysDown = new Map(); // code -> key, to let them go when the page loses the focus
  let wake = null;

  function queue(event) {
    if (!ready || ended) return;
    if (!said.box && (event.type === KEY_DOWN || event.type === BUTTON_DOWN)) lastBox = "";
    events.push(event);
    if (wake) wake();
  }

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
  }

  // The first of the page's controls that takes the focus now.
  function firstControl() {
    return [openButton, fullscreenButton, restartButton, ...fileList.querySelectorAll("button")]
      .find((b) => !b.hidden && !b.disabled && b.offsetParent !== null);
  }

  canvas.addEventListener("keydown", (e) => {
    if (e.key === WAY_OUT && !e.repeat) {
      e.preventDefault();
      e.stopPropagation();
      (firstControl() || document.body).focus();
      return;
    }
    if (e.key === WAY_OUT) return;
    if (!ready || ended) return;
    audio.unlock();
    keysDown.set(e.code, e.key);
    queue({ type: KEY_DOWN, code: e.code, key: e.key, mods: modifiers(e), repeat: e.repeat });
    if (!BROWSER_KEYS.has(e.code)) e.preventDefault();
  });
  canvas.addEventListener("keyup", (e) => {
    if (e.key === WAY_OUT || !keysDown.has(e.code)) return;
    keysDown.delete(e.code);
    queue({ type: KEY_UP, code: e.code, key: e.key, mods: modifiers(e) });
    if (!BROWSER_KEYS.has(e.code)) e.preventDefault();
  });
  // Keys held when the focus leaves would stay down for the program: they are let go.
  canvas.addEventListener("blur", () => {
    for (const [code, key] of keysDown) queue({ type: KEY_UP, code, key, mods: 0 });
    keysDown.clear();
  });
  // Anywhere else on the page the way-out key brings the focus back to the screen.
  document.addEventListener("keydown", (e) => {
    if (e.key !== WAY_OUT || e.target === canvas || e.defaultPrevented || ended) return;
    e.preventDefault();
    canvas.focus();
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
  const buttonsDown = new Set();

  canvas.addEventListener("pointerdown", (e) => {
    if (!(e.button in BUTTONS) || !ready || ended) return;
    audio.unlock();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    buttonsDown.add(e.button);
    const p = screenPoint(e);
    queue({ type: BUTTON_DOWN, button: BUTTONS[e.button], x: p.x, y: p.y });
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    if (!buttonsDown.delete(e.button)) return;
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

  // ---- the browser's storage ----------------------------------------------------------------
  // One IndexedDB store of the folder's files by name: { name, bytes, time }. Where the
  // browser gives no storage the files live only as long as the page, and the page says so.
  const store = {
    db: null,
    problem: null,
    pending: 0,
    async open() {
      if (replayScript) return;
      try {
        this.db = await new Promise((resolve, reject) => {
          const request = indexedDB.open("zepra", 1);
          request.onupgradeneeded = () => request.result.createObjectStore("files", { keyPath: "name" });
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
          request.onblocked = () => reject(new Error("the storage is in use by another tab"));
        });
      } catch (error) {
        this.problem = `the browser keeps no files for this page (${error.message || error})`;
      }
    },
    run(mode, work) {
      if (!this.db) return Promise.resolve(undefined);
      this.pending += 1;
      return new Promise((resolve, reject) => {
        const t = this.db.transaction("files", mode);
        const request = work(t.objectStore("files"));
        t.oncomplete = () => resolve(request && request.result);
        t.onerror = () => reject(t.error);
        t.onabort = () => reject(t.error || new Error("aborted"));
      }).finally(() => {
        this.pending -= 1;
      });
    },
    all() {
      return this.run("readonly", (s) => s.getAll()).then((r) => r || []);
    },
    put(name, bytes) {
      return this.run("readwrite", (s) => s.put({ name, bytes, time: Date.now() }));
    },
    remove(name) {
      return this.run("readwrite", (s) => s.delete(name));
    },
  };

  // Keeps the file `name` of the folder as it is now; a failure is said, the file stays here.
  async function keep(name) {
    if (!store.db) return;
    try {
      await store.put(name, Module.FS.readFile(`${FOLDER}/${name}`));
    } catch (error) {
      setStatus(`${name} could not be kept in the browser (${error.message || error}): download it to keep it.`, true);
    }
  }

  // ---- files --------------------------------------------------------------------------------
  const openCount = new Map(); // name -> streams the program has open on it
  const writeCount = new Map(); // name -> of those, streams that may write
  let pageWrites = 0; // the page's own writes are not the program's

  function inFolder(path) {
    return typeof path === "string" && path.startsWith(FOLDER + "/") && !path.slice(FOLDER.length + 1).includes("/")
      ? path.slice(FOLDER.length + 1) : null;
  }
  const bump = (map, name, by) => {
    const n = (map.get(name) || 0) + by;
    if (n > 0) map.set(name, n);
    else map.delete(name);
  };

  // 18775 as "18,775" (without the browser's number formatting, whose first use is slow).
  const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");

  // The program's opens and closes are told while it runs: the list and the browser's storage
  // follow once it gives the browser the thread, not inside its file calls.
  let refreshDue = false;
  function refreshSoon() {
    if (refreshDue) return;
    refreshDue = true;
    setTimeout(() => {
      refreshDue = false;
      refreshFiles();
    }, 0);
  }

  function fileOpened(path, writing) {
    const name = inFolder(path);
    if (name === null || pageWrites) return;
    bump(openCount, name, 1);
    if (writing) {
      bump(writeCount, name, 1);
      setStatus(`Writing ${name}…`);
    }
    refreshSoon();
  }
  function fileClosed(path, writing) {
    const name = inFolder(path);
    if (name === null || pageWrites) return;
    bump(openCount, name, -1);
    if (writing) {
      bump(writeCount, name, -1);
      if (!writeCount.has(name)) {
        const size = sizeOf(name);
        if (size !== null) {
          setStatus(`${name} is ready: ${grouped(size)} bytes.`);
          setTimeout(() => {
            if (!writeCount.has(name)) keep(name);
          }, 0);
        }
      }
    }
    refreshSoon();
  }

  function sizeOf(name) {
    try {
      return Module.FS.stat(`${FOLDER}/${name}`).size;
    } catch (error) {
      return null;
    }
  }

  function writeIntoFolder(name, bytes) {
    pageWrites += 1;
    try {
      Module.FS.writeFile(`${FOLDER}/${name}`, bytes);
    } finally {
      pageWrites -= 1;
    }
  }

  // What the program's field can hold: Latin-1 text without the wildcards and the folder
  // separators, starting with no dot (the program's file search skips such names), as wide as
  // the field. Anything else becomes "_", and a name too wide is shortened before its
  // extension.
  function holds(name) {
    if (!ready || ended) return true; // no field to measure: the characters alone decide
    const bytes = new TextEncoder().encode(name);
    if (bytes.length >= Module._zepra_name_buffer_size()) return false;
    const at = Module._zepra_name_buffer();
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    return Module._zepra_field_holds() !== 0;
  }
  // A renamed file never takes the place of another: "__.txt" is followed by "__~2.txt".
  function usableName(name, taken) {
    let cleaned = [...name].map((c) => (/^[\x20-\x7e\xa0-\xff]$/.test(c) && !"?*/\\".includes(c) ? c : "_")).join("");
    cleaned = cleaned.replace(/^\./, "_");
    if (!cleaned.length) cleaned = "file";
    const fits = holds(cleaned);
    if (cleaned === name && fits) return name; // its own name: opening it again replaces it
    const dot = cleaned.lastIndexOf(".");
    const ext = dot > 0 && cleaned.length - dot <= 8 ? cleaned.slice(dot) : "";
    const whole = cleaned.slice(0, cleaned.length - ext.length);
    let candidate = cleaned;
    for (let n = 1; n < 1000; n += 1) {
      const mark = n === 1 ? (fits ? "" : "~") : `~${n}`;
      let base = whole;
      while (base.length > 1 && !holds(`${base}${mark}${ext}`)) base = base.slice(0, -1);
      candidate = `${base}${mark}${ext}`;
      if (!taken(candidate)) break;
    }
    return candidate;
  }

  async function openFiles(files) {
    if (!ready) return;
    const put = [];
    const taken = (n) => put.some((p) => p.name === n) || Module.FS.analyzePath(`${FOLDER}/${n}`).exists;
    for (const file of files) {
      const name = usableName(file.name, taken);
      if (openCount.has(name)) {
        setStatus(`${name} is open in the program: open it again once the run has ended.`, true);
        return;
      }
      writeIntoFolder(name, new Uint8Array(await file.arrayBuffer()));
      put.push({ name, from: file.name });
    }
    refreshFiles();
    if (put.length === 1 && put[0].name === put[0].from) {
      setStatus(`Opened ${put[0].name}: type its name as the input path.`);
    } else if (put.length) {
      const said = put.map((p) => (p.name === p.from ? p.name : `${p.from} as ${p.name}`)).join(", ");
      const renamed = put.some((p) => p.name !== p.from) ? " (the field cannot hold the name as it was)" : "";
      setStatus(`Opened ${said}${renamed}: type the name as the input path.`);
    }
    if (!ended) canvas.focus();
    for (const p of put) await keep(p.name);
  }

  openButton.addEventListener("click", () => {
    if (ready) fileInput.click();
  });
  fileInput.addEventListener("change", guarded("Opening the file", async () => {
    const files = [...fileInput.files];
    fileInput.value = "";
    await openFiles(files);
  }));

  // Files dropped anywhere on the page are opened as Open… opens them.
  let dragDepth = 0;
  const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes("Files");
  document.addEventListener("dragenter", (e) => {
    if (!carriesFiles(e)) return;
    dragDepth += 1;
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (!dragDepth) document.body.classList.remove("dropping");
  });
  document.addEventListener("dragover", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = ready ? "copy" : "none";
  });
  document.addEventListener("drop", guarded("Opening the dropped file", async (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    dragDepth = 0;
    document.body.classList.remove("dropping");
    if (!ready) {
      setStatus("The program is still loading: drop the file again in a moment.", true);
      return;
    }
    await openFiles([...e.dataTransfer.files]);
  }));

  function download(name) {
    const blob = new Blob([Module.FS.readFile(`${FOLDER}/${name}`)], { type: "application/octet-stream" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async function removeFile(name) {
    if (openCount.has(name)) return;
    const next = fileList.querySelector(`li[data-name="${CSS.escape(name)}"]`);
    const after = next && (next.nextElementSibling || next.previousElementSibling);
    Module.FS.unlink(`${FOLDER}/${name}`);
    await store.remove(name);
    refreshFiles();
    setStatus(`Removed ${name}.`);
    const focus = after && after.querySelector("button");
    (focus || firstControl() || canvas).focus();
  }

  // A button of the list; pressed with the mouse it leaves the focus where it was, so that a
  // key still reaches the program.
  function listButton(text, label, action) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.setAttribute("aria-label", label);
    b.addEventListener("mousedown", (e) => e.preventDefault());
    b.addEventListener("click", guarded(label, action));
    return b;
  }

  let listed = "";
  const refreshFiles = shielded("The list of files", listFiles);
  function listFiles() {
    const FS = Module.FS;
    if (!FS || !FS.analyzePath(FOLDER).exists) return;
    const entries = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === "." || name === "..") continue;
      const st = FS.stat(`${FOLDER}/${name}`);
      if (FS.isFile(st.mode)) entries.push({ name, size: st.size, writing: writeCount.has(name), open: openCount.has(name) });
    }
    entries.sort((a, b) => a.name.localeCompare(b.name));
    const signature = JSON.stringify([entries, ended]);
    if (signature === listed) return;
    listed = signature;
    const focused = document.activeElement && fileList.contains(document.activeElement)
      ? [document.activeElement.closest("li").dataset.name, document.activeElement.dataset.action] : null;
    fileList.replaceChildren();
    if (!entries.length) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = "No files yet: open one.";
      fileList.append(li);
    }
    for (const entry of entries) {
      const li = document.createElement("li");
      li.dataset.name = entry.name;
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = entry.name;
      li.append(name);
      const size = document.createElement("span");
      if (entry.writing) {
        size.className = "size writing";
        size.textContent = "being written…";
      } else {
        size.className = "size";
        size.textContent = grouped(entry.size) + " bytes";
      }
      li.append(size);
      if (!entry.writing) {
        const d = listButton("Download", `Download ${entry.name}`, () => download(entry.name));
        d.dataset.action = "download";
        li.append(d);
      }
      if (!entry.open) {
        const r = listButton("Remove", `Remove ${entry.name}`, () => removeFile(entry.name));
        r.dataset.action = "remove";
        li.append(r);
      }
      fileList.append(li);
    }
    if (focused) {
      const li = fileList.querySelector(`li[data-name="${CSS.escape(focused[0])}"]`);
      const b = li && (li.querySelector(`button[data-action="${focused[1]}"]`) || li.querySelector("button"));
      if (b) b.focus();
    }
  }

  // Leaving while the program writes a file, or while a file is still being stored, loses it.
  window.addEventListener("beforeunload", (e) => {
    if ((writeCount.size && !ended) || store.pending) {
      e.preventDefault();
      e.returnValue = "";
    }
  });

  // ---- the screen as text -------------------------------------------------------------------
  // The program's windows as the platform knows them (Module.zepraPage.screenText), kept in a
  // part of the page that only a screen reader shows: the focused control with its label and
  // text, every window's controls and drawn texts, and the boxes, announced as they change.
  const mirror = { now: $("mirror-now"), windows: $("mirror-windows"), say: $("mirror-say"), alert: $("mirror-alert") };
  const plain = (text) => text.replace(/&(.)/g, "$1").replace(/\s+/g, " ").trim();
  const BS_GROUPBOX = 7, BS_RADIO = [4, 9], BS_CHECK = [2, 3, 5, 6];
  function kindOf(w) {
    const c = w.class.toLowerCase();
    if (c === "edit") return "field";
    if (c === "static") return "text";
    if (c !== "button") return "window";
    const style = w.style & 15;
    if (style === BS_GROUPBOX) return "group";
    if (BS_RADIO.includes(style)) return "radio";
    if (BS_CHECK.includes(style)) return "check";
    return "button";
  }
  const inside = (r, x, y) => x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
  // A field's label: the text standing just before it on its line.
  function labelOf(w, siblings) {
    const middle = w.rect[1] + w.rect[3] / 2;
    let best = null;
    for (const s of siblings) {
      if (kindOf(s) !== "text" || !s.visible) continue;
      const right = s.rect[0] + s.rect[2];
      if (right > w.rect[0] + 4 || middle < s.rect[1] - 4 || middle > s.rect[1] + s.rect[3] + 4) continue;
      if (!best || right > best.rect[0] + best.rect[2]) best = s;
    }
    return best ? plain(best.text) : "";
  }
  function describeControl(w, siblings) {
    const kind = kindOf(w);
    const group = siblings.find((s) => kindOf(s) === "group" && s !== w &&
      inside(s.rect, w.rect[0] + w.rect[2] / 2, w.rect[1] + w.rect[3] / 2));
    const groupText = group ? plain(group.text) + " " : "";
    const off = w.enabled ? "" : ", unavailable";
    if (kind === "field") return `${labelOf(w, siblings) || "field"} edit field${off}: ${w.text ? `"${w.text}"` : "empty"}`;
    if (kind === "radio") return `${groupText}${plain(w.text)} radio button${off}, ${w.check ? "checked" : "not checked"}`;
    if (kind === "check") return `${plain(w.text)} check box${off}, ${w.check ? "checked" : "not checked"}`;
    if (kind === "button") return `${plain(w.text)} button${off}`;
    return plain(w.text);
  }
  // A window's drawn texts, those on one line joined.
  function drawnLines(w) {
    const lines = [];
    for (const t of w.drawn || []) {
      const last = lines[lines.length - 1];
      if (last && Math.abs(last.top - t.rect[1]) <= 4) last.text += t.text;
      else lines.push({ top: t.rect[1], text: t.text });
    }
    return lines.map((l) => plain(l.text)).filter((t) => t.length);
  }
  const isBox = (w) => w.children.some((c) => kindOf(c) === "button") &&
    w.children.some((c) => kindOf(c) === "text") && !w.children.some((c) => kindOf(c) === "field");
  function boxText(w) {
    const texts = w.children.filter((c) => kindOf(c) === "text").map((c) => plain(c.text)).join(" ");
    const buttons = w.children.filter((c) => kindOf(c) === "button").map((c) => plain(c.text));
    return { message: `${w.text ? plain(w.text) + ": " : ""}${texts}`, buttons: buttons.join(", ") };
  }
  function find(windows, handle) {
    for (const w of windows) {
      if (w.handle === handle) return { w, siblings: [] };
      const c = w.children.find((k) => k.handle === handle);
      if (c) return { w: c, siblings: w.children, top: w };
    }
    return null;
  }

  let said = { focus: "", lines: new Map(), box: 0 };
  let lastBox = ""; // the message of the last box, until the user's next key or click
  function screenText(json) {
    const s = JSON.parse(json);
    const windows = s.windows.filter((w) => w.visible);
    page.screen = s;
    // The focused control, always current (the canvas is described by it).
    const f = find(windows, s.focus);
    const focusText = f ? (f.siblings.length ? describeControl(f.w, f.siblings) : plain(f.w.text) || "window") : "";
    mirror.now.textContent = focusText ? `Focus: ${focusText}.` : "";
    // Every window, topmost first.
    const parts = [];
    for (const w of windows) {
      const section = document.createElement("div");
      section.setAttribute("role", "group");
      const lines = drawnLines(w);
      const title = plain(w.text) || (isBox(w) ? "Message" : lines[0] || "Window");
      section.setAttribute("aria-label", title);
      const list = document.createElement("ul");
      for (const line of lines) {
        const li = document.createElement("li");
        li.textContent = line;
        list.append(li);
      }
      for (const c of w.children) {
        if (!c.visible || kindOf(c) === "group" || (kindOf(c) === "text" && !isBox(w) && isLabel(c, w.children))) continue;
        const li = document.createElement("li");
        li.textContent = describeControl(c, w.children) + (c.handle === s.focus ? " (focused)" : "");
        list.append(li);
      }
      section.append(list);
      parts.push(section);
    }
    mirror.windows.replaceChildren(...parts);

    // What changed is said: a new focus, a box, a window's drawn lines (the meter).
    const say = [];
    const focusKey = f ? `${s.focus}:${f.w.check}` : "";
    if (focusKey !== said.focus && focusText) say.push(focusText);
    said.focus = focusKey;
    const lines = new Map();
    for (const w of windows) {
      const now = drawnLines(w);
      const before = said.lines.get(w.handle) || [];
      for (const line of now) if (!before.includes(line)) say.push(line);
      lines.set(w.handle, now);
    }
    said.lines = lines;
    const box = windows.find(isBox);
    if (box && box.handle !== said.box) {
      const { message, buttons } = boxText(box);
      lastBox = message;
      mirror.alert.textContent = `${message} Buttons: ${buttons}.`;
      const asks = buttons.includes(",") ? "asks" : "shows";
      if (!replayScript) setStatus(`The program ${asks}: “${message}” (${buttons})`);
    } else if (!box && said.box) {
      mirror.alert.textContent = "";
    }
    said.box = box ? box.handle : 0;

    if (say.length) mirror.say.textContent = say.join(". ");
  }
  // A static that labels a field: said with the field, not on its own.
  function isLabel(s, siblings) {
    return siblings.some((c) => kindOf(c) === "field" && labelOf(c, siblings) === plain(s.text) && plain(s.text));
  }

  // ---- what the program calls ---------------------------------------------------------------
  const errors = [];
  const page = {
    takeEvent: () => events.shift() || null,
    eventsWaiting: () => events.length,
    // Gives the browser the thread until input arrives or `ms` have passed (0: only lets the
    // browser run what waits, as a task of its own).
    sleep(ms) {
      if (ms > 0) {
        if (timing.firstWait === null) {
          timing.firstWait = performance.now();
          becomeReady();
        }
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
    screenText: shielded("The screen's text view", screenText),
    fileOpened: shielded("The list of files", fileOpened),
    fileClosed: shielded("The list of files", fileClosed),
    ended(code) {
      timing.ended = performance.now();
      page.exitCode = code;
      guarded("Keeping the files", programEnded)(code);
    },
    // For the tests and the benchmark: how often the program has waited for input, how
    // often it beeped and how many of those were heard, its exit code once it has ended, and
    // when things happened.
    waits: 0,
    beeps: 0,
    sounded: 0,
    exitCode: null,
    scale: 1,
    screen: null,
    timing,
    stored: () => store.all().then((files) => files.map((f) => ({ name: f.name, size: f.bytes.length }))),
  };

  function becomeReady() {
    ready = true;
    openButton.disabled = false;
    loading.hidden = true;
    canvas.removeAttribute("aria-busy");
  }

  async function programEnded(code) {
    ended = true;
    events.length = 0;
    canvas.classList.add("ended");
    openCount.clear();
    writeCount.clear();
    loading.hidden = true;
    refreshFiles();
    if (replayScript) {
      const why = code !== 0 && errors.length ? `: ${errors[errors.length - 1]}` : "";
      setStatus(`The replay of ${replayScript} ended with exit code ${code}${why}.`, code !== 0);
      return;
    }
    const how = lastBox ? `after “${lastBox}”` : code === 0 ? "with STOP" : "";
    setStatus(`The program has ended ${how} (exit code ${code}). Its files stay here; start it again when you like.`, code !== 0);
    restartButton.hidden = false;
    if (document.activeElement === canvas || document.activeElement === document.body) restartButton.focus();
    // What the program left in the folder is kept before the page may start it again.
    if (store.db) {
      for (const name of Module.FS.readdir(FOLDER)) {
        if (name !== "." && name !== ".." && Module.FS.isFile(Module.FS.stat(`${FOLDER}/${name}`).mode)) await keep(name);
      }
    }
  }

  restartButton.addEventListener("click", guarded("Starting again", async () => {
    restartButton.disabled = true;
    while (store.pending) await new Promise((r) => setTimeout(r, 20));
    location.reload();
  }));

  async function fetchInto(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    writeIntoFolder(name.split("/").pop(), new Uint8Array(await response.arrayBuffer()));
  }

  // The stored files go into the folder before the program starts. They are read while the
  // program's code loads, not after.
  const storedFiles = replayScript ? Promise.resolve([]) : store.open().then(() => store.all()).catch((error) => {
    store.problem = `the stored files cannot be read (${error.message || error})`;
    return [];
  });
  async function restoreFiles() {
    const files = await storedFiles;
    for (const f of files) writeIntoFolder(f.name, f.bytes);
    return files.length;
  }

  let restored = 0;
  window.Module = {
    zepraPage: page,
    canvas,
    arguments: replayScript ? ["--replay", replayScript.split("/").pop()] : [],
    preRun: [
      () => {
        Module.FS.mkdirTree(FOLDER);
        Module.FS.chdir(FOLDER);
        Module.addRunDependency("the page's files");
        const files = replayScript ? Promise.all([replayScript, ...replayFiles].map(fetchInto)) : restoreFiles();
        files.then(
          (n) => {
            restored = replayScript ? 0 : n;
            Module.removeRunDependency("the page's files");
          },
          (error) => {
            loading.hidden = true;
            setStatus(`The replay cannot start: ${error.message}`, true);
          });
      },
    ],
    onRuntimeInitialized() {
      refreshFiles();
      if (replayScript) {
        setStatus(`Replaying ${replayScript}…`);
      } else if (store.problem) {
        setStatus(`Open a file to convert. Note: ${store.problem}; download what you want to keep.`, true);
      } else if (restored) {
        setStatus(`${restored} file${restored === 1 ? "" : "s"} kept from before. Open a file to convert, or type a name on the list.`);
      } else {
        setStatus("Open a file to convert: the program's folder holds only what you open here.");
      }
      canvas.focus();
      timing.started = performance.now(); // the program's main follows
    },
    print: (text) => console.log(text),
    printErr(text) {
      console.error(text);
      errors.push(text);
      setStatus(text, true);
    },
    onAbort(what) {
      ended = true;
      loading.hidden = true;
      setStatus(`The program stopped: ${what}. Its files stay here; start it again when you like.`, true);
      restartButton.hidden = false;
    },
  };

  watchRatio();
  fitCanvas();
})();

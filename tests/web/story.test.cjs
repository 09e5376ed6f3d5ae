// The story in a browser, as a reader on a phone meets it: Debian's chromium, driven by
// playwright-core, with touch on and a phone's screen, plays the home screen and chapter one by
// taps and drags (real touch events, through the page's own handlers), then finds the progress
// kept after a reload and after the browser is closed and started again. On the way it checks
// what only a browser shows: the progress bar before the first frame, the drawing buffer at the
// device pixel ratio and after a resize, a lost GL context given back, audio waiting for the
// first touch, a link opening in a
// new tab with no handle on the story, the mouse wheel turning a page and a click as a tap. Screenshots go to
// $STORY_WEB_OUT/shots. Nothing leaves the machine: the page is served on 127.0.0.1, chromium
// resolves no other host, and any request elsewhere (the link's page) is answered here.
//
// Run by scripts/web-test, which builds the bundle and installs playwright-core.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

const site = process.env.STORY_WEB_SITE;
const out = process.env.STORY_WEB_OUT;
const browserPath = process.env.STORY_CHROMIUM;
if (!site || !out || !browserPath) throw new Error('run through scripts/web-test');
const shots = path.join(out, 'shots');
const profile = path.join(out, 'profile');

// A phone: 360 x 740 CSS pixels at a pixel ratio of 2, touch only.
const phone = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// The maker's pages, as the home screen's buttons open them (the file's comment lines left out).
const links = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'links.json'), 'utf8')
    .split('\n').filter((line) => !line.trim().startsWith('//')).join('\n'));

let server, origin, context, page, cdp;
const outside = [];  // addresses asked for that are not the page's

function serve() {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    server = http.createServer((req, res) => {
        const file = path.join(site, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
        if (!file.startsWith(site + path.sep)) {
            res.writeHead(403).end();
            return;
        }
        fs.readFile(file, (err, data) => {
            if (err) {
                res.writeHead(404).end();
                return;
            }
            res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
            res.end(data);
        });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        origin = `http://127.0.0.1:${server.address().port}`;
        resolve();
    }));
}

async function launch() {
    context = await chromium.launchPersistentContext(profile, {
        executablePath: browserPath,
        headless: true,
        ...phone,
        args: [
            // WebGL 2 on the CPU: the machines this runs on have no GPU.
            '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
            // Sound only after a touch, as on a phone, whatever the headless default.
            '--autoplay-policy=user-gesture-required',
            // Nothing but this machine: every other host name fails to resolve.
            '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
            '--disable-quic', '--no-first-run', '--disable-sync',
        ],
    });
    await context.route((url) => !url.href.startsWith(origin), (route) => {
        outside.push(route.request().url());
        route.fulfill({ status: 200, contentType: 'text/html', body: '<title>elsewhere</title>' });
    });
    page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
    page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') console.log(`page ${m.type()}: ${m.text()}`);
    });
    cdp = await context.newCDPSession(page);
}

// Waits for the story's first frame and says how long it took (measured, never asserted).
async function firstFrame(visit) {
    await page.waitForFunction(() => window.Module && Module.storyFirstFrame, null, { timeout: 60000 });
    const ms = await page.evaluate(() => Module.storyFirstFrame);
    console.log(`first frame ${Math.round(ms)} ms after the page was asked for (${visit})`);
    return ms;
}
// Opens the story and waits for its first frame; what the page saw on the way.
async function open(visit) {
    await page.goto(`${origin}/story.html`);
    await firstFrame(visit);
    return page.evaluate(() => ({ seen: window.loadingSeen || [] }));
}

const probe = async (question) =>
    JSON.parse(await page.evaluate((q) => Module.ccall('story_probe', 'string', ['string'], [q]), question));

// Screen pixels (the drawing buffer's) to the page's CSS pixels.
async function css(p) {
    const ratio = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return c.width / c.getBoundingClientRect().width;
    });
    return { x: p.x / ratio, y: p.y / ratio };
}
async function nodeAt(nodePath) {
    const n = await probe(`node ${nodePath}`);
    assert.ok(n.found, `no node ${nodePath}`);
    return css(n);
}
const canvasAt = async (x, y) => css(await probe(`point ${x} ${y}`));
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, check, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
        last = await check();
        if (last === true) return;
        await pause(100);
    }
    // What the screen showed then, to see why.
    await page.screenshot({ path: path.join(shots, 'failed.png') }).catch(() => {});
    assert.fail(`waited ${seconds} s for ${what}; last saw ${JSON.stringify(last)} (screen: failed.png)`);
}
const field = async (nodeAndField) => (await probe(`field ${nodeAndField}`)).value;
const waitField = (nodeAndField, want, seconds) =>
    waitFor(`${nodeAndField} to be ${JSON.stringify(want)}`, async () => {
        const v = await field(nodeAndField);
        return JSON.stringify(v) === JSON.stringify(want) || v;
    }, seconds);
const waitActive = (nodePath, seconds) =>
    waitFor(`${nodePath} to be active`, async () => (await probe(`node ${nodePath}`)).active === true, seconds);
const waitScene = (name, seconds) =>
    waitFor(`scene ${name}`, async () => (await probe('scene')).scene === name || (await probe('scene')).scene, seconds);

// Real touches, as the phone's screen sends them: a press, moves, a release.
const touch = (type, p) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
async function tap(p) {
    await touch('touchStart', p);
    await pause(80);  // a frame or two between press and release, as a finger takes
    await touch('touchEnd');
    await pause(80);
}
const tapNode = async (nodePath) => tap(await nodeAt(nodePath));
async function drag(from, to, seconds) {
    const steps = Math.max(1, Math.round(seconds * 60));
    await touch('touchStart', from);
    for (let i = 1; i <= steps; ++i) {
        await pause((seconds * 1000) / steps);
        await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
    }
    await touch('touchEnd');
    await pause(50);
}
// A drag between two points of the root canvas (canvas units, y up), as a script's drag X1 Y1 X2 Y2.
const dragCanvas = async (x1, y1, x2, y2, seconds) => drag(await canvasAt(x1, y1), await canvasAt(x2, y2), seconds);
// Turns the chapter's pages until page `index` is in place, as a reader does: a page turns only
// when dragged all the way (640 canvas units), so a swipe across the screen and a short one,
// again while it is not there. A phone this narrow shows the canvas from -249 to 249 only.
// `upwards`: a page that also takes upward drags gets one first (p4 is turned by the walk's).
async function inPlace(index) {
    const centre = (await probe('point 0 0')).x;
    return Math.abs((await probe(`node Canvas/stage/pages/content/p${index}`)).x - centre) < 2;
}
async function turnTo(index, { upwards = false } = {}) {
    for (let i = 0; i < 4 && !(await inPlace(index)); ++i) {
        if (upwards) {
            await dragCanvas(0, -200, 0, 200, 1);
        } else {
            await dragCanvas(220, 0, -220, 0, 0.4);
            await dragCanvas(220, 0, 0, 0, 0.2);
        }
        await pause(1200);
    }
    await waitFor(`page ${index} in place`, () => inPlace(index), 5);
}
// Joins a constellation of page 6 star by star, a tap on each end of each line, once its stars
// have come out; it is whole when none of its lines is left to draw.
async function join(name, pairs) {
    const graph = `Canvas/stage/pages/content/p6/${name}`;
    await pause(1500);
    for (const [a, b] of pairs) {
        await tapNode(`${graph}/s${a}`);
        await tapNode(`${graph}/s${b}`);
    }
    await waitField(`${graph} StarGraph.lines`, [], 5);
}
// The mean colour (0..255, per channel) of a PNG screenshot, and how far its pixels stray from it:
// enough to tell the story's picture from a blank canvas.
function pngColour(png) {
    const width = png.readUInt32BE(16), height = png.readUInt32BE(20), type = png[25];
    assert.ok(png[24] === 8 && (type === 2 || type === 6), 'an 8-bit RGB or RGBA screenshot');
    const channels = type === 6 ? 4 : 3, stride = width * channels;
    const idat = [];
    for (let at = 8; at < png.length;) {
        const length = png.readUInt32BE(at), kind = png.toString('latin1', at + 4, at + 8);
        if (kind === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? rows[y * stride + i - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
            const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
            rows[y * stride + i] = (line[i] + predicted) & 255;
        }
    }
    const mean = [0, 0, 0];
    for (let i = 0; i < rows.length; i += channels) for (let c = 0; c < 3; ++c) mean[c] += rows[i + c];
    const n = width * height;
    for (let c = 0; c < 3; ++c) mean[c] /= n;
    let spread = 0;
    for (let i = 0; i < rows.length; i += channels)
        for (let c = 0; c < 3; ++c) spread += Math.abs(rows[i + c] - mean[c]);
    return { mean, spread: spread / (3 * n) };
}
const shot = (name) => page.screenshot({ path: path.join(shots, `${name}.png`) });

before(async () => {
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(shots, { recursive: true, force: true });
    fs.mkdirSync(shots, { recursive: true });
    await serve();
    await launch();
    // What the progress bar shows while the content loads, from the page's first moment.
    await context.addInitScript(() => {
        window.loadingSeen = [];
        window.mouseEventsSeen = 0;
        ['mousedown', 'mouseup', 'click'].forEach((t) => window.addEventListener(t, () => window.mouseEventsSeen++, true));
        document.addEventListener('DOMContentLoaded', () => {
            const bar = document.getElementById('loading');
            new MutationObserver(() => {
                window.loadingSeen.push({ value: Number(bar.getAttribute('aria-valuenow')), done: bar.classList.contains('done'), started: !!(window.Module && Module.storyFirstFrame) });
            }).observe(bar, { attributes: true });
        });
    });
});

after(async () => {
    if (context) await context.close();
    if (server) server.close();
});

test('the page loads behind its progress bar and shows the home screen at the pixel ratio', async () => {
    const { seen } = await open('a first visit: a new profile, nothing cached');
    // The bar climbed to 100 while the content came, and went only with the first frame.
    const shown = seen.filter((s) => !s.done);
    assert.ok(shown.length > 0 && shown.every((s) => !s.started), JSON.stringify(seen));
    assert.equal(shown[shown.length - 1].value, 100, JSON.stringify(seen));
    await waitFor('the bar to go', async () => page.evaluate(() => document.getElementById('loading').classList.contains('done')));
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [720, 1480]);
    assert.equal((await probe('scene')).scene, 'home');
    await waitActive('Canvas/home/panel/title/play');
    await pause(1500);
    await shot('01-home');
});

test('the canvas follows a resize and a new pixel ratio', async () => {
    const centre = async () => probe('point 0 0');
    await page.setViewportSize({ width: 400, height: 700 });
    await waitFor('the drawing buffer to follow', async () =>
        JSON.stringify(await page.evaluate(() => [canvas.width, canvas.height])) === '[800,1400]');
    let c = await centre();
    assert.ok(Math.abs(c.x - 400) < 1 && Math.abs(c.y - 700) < 1, JSON.stringify(c));
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 740, deviceScaleFactor: 3, mobile: true });
    await waitFor('the buffer at a ratio of 3', async () =>
        JSON.stringify(await page.evaluate(() => [canvas.width, canvas.height])) === '[1080,2220]');
    await cdp.send('Emulation.clearDeviceMetricsOverride');
    await page.setViewportSize(phone.viewport);
    await waitFor('the phone again', async () =>
        JSON.stringify(await page.evaluate(() => [canvas.width, canvas.height])) === '[720,1480]');
});

test('a lost WebGL context comes back and the story draws again', async () => {
    const before = pngColour(await page.screenshot());
    await page.evaluate(() => {
        window.storyLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.storyLoseContext.loseContext();
    });
    await waitFor('the context to be lost', () => page.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost()));
    await pause(300);
    await page.evaluate(() => window.storyLoseContext.restoreContext());
    await waitFor('the context back', async () => !(await page.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost())));
    await pause(1000);
    const after = pngColour(await page.screenshot({ path: path.join(shots, '01-home-after-a-lost-context.png') }));
    // The title page again (its clouds drift and its pair blinks), not a blank canvas.
    assert.ok(after.spread > 10, `a blank canvas: ${JSON.stringify(after)}`);
    for (let c = 0; c < 3; ++c) assert.ok(Math.abs(after.mean[c] - before.mean[c]) < 6, `${JSON.stringify(before)} then ${JSON.stringify(after)}`);
});

test('a link opens in a new tab that has no handle on the story', async () => {
    const popup = context.waitForEvent('page');
    await tapNode('Canvas/home/panel/title/links/pen');
    const tab = await popup;
    await tab.waitForLoadState();
    assert.equal(tab.url().replace(/\/$/, ''), links.Tumblr.replace(/\/$/, ''));
    assert.equal(await tab.evaluate(() => window.opener), null);
    await tab.close();
    assert.deepEqual(outside.map((u) => u.replace(/\/$/, '')), [links.Tumblr.replace(/\/$/, '')]);
});

test('sound starts at the first touch and the mixer feeds it', async () => {
    // The link's tap was the first touch: the context is running and the worklet plays blocks.
    await waitFor('the audio context to run', async () =>
        page.evaluate(() => !!(Module.storyAudio.ctx && Module.storyAudio.ctx.state === 'running' && Module.storyAudio.node)));
    const played = await page.evaluate(() => Module.storyAudio.played);
    await pause(500);
    assert.ok((await page.evaluate(() => Module.storyAudio.played)) > played + 48000 / 10, 'the worklet is not playing');
});

test('chapter one plays by touch from the home screen to the saved progress', { timeout: 300000 }, async () => {
    // The home screen: play, chapter 1's card, its arrow. No touch arrives as a mouse event, and
    // the page never scrolls.
    await tapNode('Canvas/home/panel/title/play');
    await waitActive('Canvas/home/panel/chapters');
    await pause(1200);
    assert.equal(await field('Canvas/home/panel/chapters/scroll/list/2/label TextLabel.text'), '???');
    await shot('02-chapters');
    await tapNode('Canvas/home/panel/chapters/scroll/list/1');
    await waitActive('Canvas/home/panel/chp title');
    await pause(500);
    await tapNode('Canvas/home/panel/chp title/arrow');
    await waitScene('1');
    assert.deepEqual(await page.evaluate(() => [window.mouseEventsSeen, window.scrollX, window.scrollY]), [0, 0, 0]);

    // The spoken quote, then the song, the pages and the frame.
    await waitActive('quote');
    await pause(3000);
    await shot('03-quote');
    await waitField('Audio AudioSource.clip', 'audio/music/chapter12', 30);
    await waitField('Canvas/stage FadeGroup.alpha', 1, 10);
    await pause(500);
    await shot('04-bench');

    // p0: a drag from the hint fades it; the next drags turn the page.
    const hint = await nodeAt('Canvas/stage/pages/content/p0/hint');
    const left = (await canvasAt(0, 0)).x - (await canvasAt(200, 0)).x;
    await drag(hint, { x: hint.x + left, y: hint.y }, 0.4);
    await waitFor('the hint to go', async () => !(await probe('node Canvas/stage/pages/content/p0/hint')).active);
    await turnTo(1);

    // p1: three speech bubbles grow under the reader's drags; then the page opens again.
    await waitField('Canvas/stage/pages/content/p1 SpeechBubbles.addedSpeech', true);
    // A browser drawing few frames a second (two busy cores) can take one drag for two bubbles:
    // drag while a bubble is still to come, and wait for at least this one.
    const bubbles = 'Canvas/stage/pages/content/p1 SpeechBubbles.currentBubble';
    for (let bubble = 1; bubble <= 3; ++bubble) {
        if ((await field(bubbles)) < bubble) await dragCanvas(200, -100, -200, -100, 0.3);
        await waitFor(`${bubbles} to reach ${bubble}`, async () => (await field(bubbles)) >= bubble || (await field(bubbles)));
        if (bubble === 1) await shot('05-hello');
        await pause(bubble === 1 ? 1200 : 1500);
    }
    await waitField('Canvas/stage/pages PageScroller.active', true);

    // p2: the photo bounces into its frame.
    await turnTo(2);
    await waitField('Canvas/stage/pages/content/p2/frame Image.touchTarget', true, 15);
    await shot('06-photo-framed');

    // p3: three first days slide in under drags, then the page opens again.
    await turnTo(3);
    await waitField('Canvas/stage/pages PageScroller.active', false);
    await pause(1200);
    for (let i = 0; i < 6 && (await field('Canvas/stage/pages PageScroller.active')) === false; ++i) {
        await dragCanvas(220, 0, -220, 0, 0.5);
        await pause(400);
        if (i === 0) await shot('07-first-day');
    }
    await waitField('Canvas/stage/pages PageScroller.active', true);
    await waitFor('each day in its slot', async () => {
        const off = [];
        for (const d of [1, 2, 3]) {
            const slot = await probe(`node Canvas/stage/pages/content/p3/slot${d}`);
            const day = await probe(`node Canvas/stage/pages/content/p3/slot${d}/day${d}`);
            off.push(Math.round(Math.hypot(day.x - slot.x, day.y - slot.y)));
        }
        return off.every((o) => o <= 1) || off;
    });

    // p4: reaching it stops the scroller; the two walk as the reader drags upwards, and once both
    // have arrived the scroller goes on.
    await turnTo(4, { upwards: true });
    await waitField('Canvas/stage/pages PageScroller.enabled', false);
    for (let i = 0; i < 12 && (await field('Canvas/stage/pages PageScroller.enabled')) === false; ++i) {
        await dragCanvas(0, -200, 0, 200, 1);
        if (i === 0) await shot('08-walking');
        await pause(300);
    }
    await waitField('Canvas/stage/pages PageScroller.enabled', true);

    // p5, a quiet page, turned by the mouse wheel (rolled towards the reader: forward), which
    // goes to what the pointer last pressed; and p6: the kite and then the heart, joined star by
    // star.
    await turnTo(5);
    await pause(1000);
    await shot('09-quiet');
    const middle = await canvasAt(0, 0);
    await page.mouse.move(middle.x, middle.y);
    for (let i = 0; i < 30 && !(await inPlace(6)); ++i) {
        await page.mouse.wheel(0, 100);
        await pause(60);
    }
    await waitFor('page 6 in place, by the wheel', () => inPlace(6), 5);
    await waitActive('Canvas/stage/pages/content/p6/kite');
    await pause(1500);
    await join('kite', [[0, 1], [1, 2], [2, 3]]);
    await pause(600);
    await shot('10-kite');
    // The kite fades; the heart comes 2 s after its last join.
    await waitActive('Canvas/stage/pages/content/p6/heart', 15);
    await join('heart', [[0, 1], [1, 2], [2, 3], [3, 4], [4, 5], [5, 0]]);
    await pause(600);
    await shot('11-heart');

    // p7: the sunrise; p8, the last page, saves the progress and goes home.
    await waitActive('Canvas/stage/sunrise', 15);
    await waitField('Canvas/stage/pages PageScroller.active', true);
    await shot('12-sunrise');
    await turnTo(8);
    await waitFor('chapter 2 saved', async () => {
        const p = await probe('pref chapter');
        return (p.value === 2 && p.saved) || p;
    });
    await pause(1000);
    await shot('13-see-you-tomorrow');
    await waitScene('home', 20);
    assert.deepEqual(await page.evaluate(() => [window.mouseEventsSeen, window.scrollX, window.scrollY]), [0, 0, 0]);
});

test('the progress is in the browser storage, in the store format, and survives a reload', async () => {
    const item = await page.evaluate(() => localStorage.getItem('story/prefs.txt'));
    assert.match(item, /^story-prefs 1\n(.*\n)*chapter=2\n(.*\n)*end [0-9a-f]{16}\n$/);
    await page.reload();
    await firstFrame('a reload');
    assert.deepEqual(await probe('pref chapter'), { value: 2, saved: true });
    await waitActive('Canvas/home/panel/title/play');
    await pause(1500);
    await tapNode('Canvas/home/panel/title/play');
    await waitActive('Canvas/home/panel/chapters');
    await pause(1200);
    assert.equal(await field('Canvas/home/panel/chapters/scroll/list/2/label TextLabel.text'), 'fall');
    await shot('14-after-reload-chapter-two-open');
});

test('a mouse click works as a tap', async () => {
    // The chapter list is shown: its back button, clicked, goes back to the title, and play again
    // to the list.
    let at = await nodeAt('Canvas/home/panel/chapters/back');
    await page.mouse.click(at.x, at.y);
    await waitActive('Canvas/home/panel/title/play');
    await pause(1200);
    at = await nodeAt('Canvas/home/panel/title/play');
    await page.mouse.click(at.x, at.y);
    await waitActive('Canvas/home/panel/chapters');
});

test('the progress survives closing the browser', async () => {
    await context.close();
    context = null;
    await launch();
    await open('the browser started again');
    assert.deepEqual(await probe('pref chapter'), { value: 2, saved: true });
});

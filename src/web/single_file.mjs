// Makes the page one HTML file that needs no server: the style and the scripts inline as classic
// elements, the face and the icon as data: URLs, and every other file of the site (pictures,
// report, module binary) in `CaldovanInline`, which page.js reads instead of fetching. A page
// opened from file:// may load none of its neighbours, so nothing may be left to load.
//
//   node single_file.mjs <site folder> <output .html>
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { extname, join } from "node:path";

const [site, output] = process.argv.slice(2);
if (!site || !output) throw new Error("usage: node single_file.mjs <site> <output.html>");

const TYPES = { ".png": "image/png", ".ttf": "font/ttf", ".txt": "text/plain;charset=utf-8" };
const read = (name) => readFileSync(join(site, name));
function dataUrl(name) {
  const type = TYPES[extname(name)];
  if (!type) throw new Error(`single_file: no type for ${name}`);
  return `data:${type};base64,${read(name).toString("base64")}`;
}
// Inline text must not end its element early.
function inlineText(name, element) {
  const text = read(name).toString("utf8");
  if (text.toLowerCase().includes(`</${element}`)) throw new Error(`single_file: ${name} holds </${element}`);
  return text;
}

const PAGE_FILES = new Set([".html", ".css", ".js"]);
const files = {}, texts = {};
let wasm = null;
for (const name of readdirSync(site).sort()) {
  const ext = extname(name);
  if (PAGE_FILES.has(ext)) continue;
  if (ext === ".wasm") wasm = read(name).toString("base64");
  else if (ext === ".txt") texts[name] = read(name).toString("utf8");
  else files[name] = dataUrl(name);
}
if (!wasm) throw new Error("single_file: no module binary in the site");

// JSON is a JavaScript literal; "<" escaped so that no text closes the script.
const inline = JSON.stringify({ files, texts, wasm }).replace(/</g, "\\u003c");
const css = inlineText("page.css", "style").replace(/url\("([^"]+)"\)/g, (_, name) => `url("${dataUrl(name)}")`);

let html = read("index.html").toString("utf8");
const replace = (pattern, f) => {
  if (!pattern.test(html)) throw new Error(`single_file: index.html has no ${pattern}`);
  html = html.replace(pattern, f);
};
// The face is inline in the style: nothing to preload.
replace(/<link rel="preload"[^>]*>\n?/g, "");
replace(/<link rel="stylesheet" href="([^"]+)">/g, () => `<style>\n${css}</style>`);
replace(/<link rel="icon" href="([^"]+)">/g, (_, name) => `<link rel="icon" href="${dataUrl(name)}">`);
let first = true;
replace(/<script src="([^"]+)"><\/script>/g, (_, name) => {
  const data = first ? `<script>var CaldovanInline = ${inline};</script>\n` : "";
  first = false;
  return `${data}<script>\n${inlineText(name, "script")}</script>`;
});
const left = html.match(/(?:src|href)="(?!data:)[^"]*"|url\("(?!data:)/);
if (left) throw new Error(`single_file: index.html still loads ${left[0]}`);
writeFileSync(output, html);

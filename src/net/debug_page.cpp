/*
 * Builds the single HTML page of the debug inspector: a fixed head with styles and layout, a line
 * defining CHARSET, then a script. The script polls /var, /trace and /memory_layer once a second,
 * decodes each answer in CHARSET, shows the variables in a table filtered by name or value, and
 * posts the Lua console's text to /lua/ followed by the function name, showing the reply or a
 * notice when the game does not answer.
 */
#include "net/debug_page.h"

namespace velmora {
namespace {

// Ends inside an open script element, so the CHARSET line appended after it runs in the same
// script, before kScript's code reads it.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Velmora inspector</title>
<style>
body{font:14px sans-serif;margin:1em;color:#222}
h1{font-size:1.3em}h2{font-size:1.1em;margin-top:1.2em}
table{border-collapse:collapse;min-width:30em}
td,th{border:1px solid #bbb;padding:2px 6px;text-align:left;vertical-align:top}
td{font-family:monospace;white-space:pre-wrap}
pre{background:#f4f4f4;padding:6px;min-height:1.2em}
textarea{width:100%;max-width:50em;height:6em;font-family:monospace}
#status{color:#a00}
</style></head>
<body>
<h1>Velmora inspector</h1>
<p id="status"></p>
<h2>Variables</h2>
<input id="filter" type="search" placeholder="filter by name or value">
<table><thead><tr><th>name</th><th>value</th></tr></thead><tbody id="vars"></tbody></table>
<h2>Call stack</h2>
<pre id="trace"></pre>
<h2>Layer memory</h2>
<pre id="memory"></pre>
<h2>Lua console</h2>
<p>function <input id="function" value="inspector_answer"></p>
<textarea id="lua">function inspector_answer(e)
  e:setHttpResponse("hello")
end</textarea><br>
<button id="run">Run</button>
<pre id="answer"></pre>
<script>
)";

// Relies on CHARSET defined just before it. parseVariables pairs quoted strings and skips
// everything between them; a backslash keeps the next character, except that n becomes a line
// feed, and an unpaired last string is dropped, so "a": "1", "b" gives one pair. Names and values
// go in through textContent, so they show as text and never as markup.
constexpr std::string_view kScript = R"(
"use strict";
const decoder = new TextDecoder(CHARSET);
async function fetchText(path, options) {
  const response = await fetch(path, options);
  return decoder.decode(await response.arrayBuffer());
}
// The variable list: "name": "value" pairs whose strings escape only
// backslash, line feed and double quote.
function parseVariables(text) {
  const pairs = [];
  let i = 0;
  function readString() {
    let out = "";
    i++;
    while (i < text.length && text[i] !== '"') {
      if (text[i] === "\\" && i + 1 < text.length) {
        i++;
        out += text[i] === "n" ? "\n" : text[i];
      } else {
        out += text[i];
      }
      i++;
    }
    i++;
    return out;
  }
  while (i < text.length) {
    if (text[i] !== '"') { i++; continue; }
    const name = readString();
    while (i < text.length && text[i] !== '"') i++;
    if (i >= text.length) break;
    pairs.push([name, readString()]);
  }
  return pairs;
}
let variables = [];
function showVariables() {
  const filter = document.getElementById("filter").value.toLowerCase();
  const body = document.getElementById("vars");
  body.textContent = "";
  for (const [name, value] of variables) {
    if (filter && !name.toLowerCase().includes(filter) &&
        !value.toLowerCase().includes(filter)) continue;
    const row = body.insertRow();
    row.insertCell().textContent = name;
    row.insertCell().textContent = value;
  }
}
async function refresh() {
  try {
    variables = parseVariables(await fetchText("/var"));
    showVariables();
    document.getElementById("trace").textContent = await fetchText("/trace");
    document.getElementById("memory").textContent = await fetchText("/memory_layer");
    document.getElementById("status").textContent = "";
  } catch (error) {
    document.getElementById("status").textContent = "The game does not answer.";
  }
}
document.getElementById("filter").addEventListener("input", showVariables);
document.getElementById("run").addEventListener("click", async () => {
  const name = encodeURIComponent(document.getElementById("function").value);
  try {
    document.getElementById("answer").textContent = await fetchText(
        "/lua/" + name, {method: "POST", body: document.getElementById("lua").value});
  } catch (error) {
    document.getElementById("answer").textContent = "The game does not answer.";
  }
});
refresh();
setInterval(refresh, 1000);
</script>
</body></html>
)";

}  // namespace

// Any charset other than exactly shift_jis becomes utf-8, so only those two names ever reach
// TextDecoder.
std::string BuildInspectorPage(std::string_view charset) {
  std::string page(kHead);
  page += "const CHARSET = \"";
  page += charset == "shift_jis" ? "shift_jis" : "utf-8";
  page += "\";";
  page += kScript;
  return page;
}

}  // namespace velmora

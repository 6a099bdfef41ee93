"""Card texts in the real program: bodies that skip the parse read as WebKit's parser reads them, and a long
board mounts every card in order and filters them."""

import json
import os

from test_app import wait_until
from test_board import BoardCase, note

CASES_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "notes", "testing",
                          "markupCases.json")
with open(CASES_PATH) as cases_file:
    CASES = json.load(cases_file)
BODIES = CASES["sanitised"] + CASES["reparsed"]
BASE_TIME = 1767225600000

# The sanitiser and the plain text by WebKit's own parser, written from their rules, and what a card shows.
PARSED = """
const parse = (markup) => new DOMParser().parseFromString(`<body>${markup}</body>`, 'text/html').body;
const allowed = new Set(['B','STRONG','I','EM','U','S','STRIKE','DEL','UL','OL','LI','DIV','P','BR','SPAN']);
const dropped = new Set(['SCRIPT','STYLE','IFRAME','OBJECT','TEMPLATE']);
const escape = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
const convert = (node) => {
  if (node.nodeType === 3) return escape(node.nodeValue);
  if (node.nodeType !== 1 || dropped.has(node.nodeName)) return '';
  const inner = Array.from(node.childNodes, convert).join('');
  if (!allowed.has(node.nodeName)) return inner;
  if (node.nodeName === 'BR') return '<br>';
  const tag = node.nodeName.toLowerCase();
  return `<${tag}>${inner}</${tag}>`;
};
const sanitize = (markup) => markup === '' ? '' : Array.from(parse(markup).childNodes, convert).join('');
const plain = (markup) => markup === '' ? '' : parse(markup.replace(/<br\\s*\\/?>/gi, '\\n')
  .replace(/<\\/(?:div|p|li)>/gi, '\\n')).textContent.replace(/\\n{2,}/g, '\\n').trim();
const card = (markup) => {
  const lines = plain(sanitize(markup)).split('\\n');
  const first = lines.find((line) => /\\S/.test(line));
  return [first === undefined ? 'Empty note' : first.trim().slice(0, 60), lines.slice(1).join(' ')];
};
const [bodies, stable] = args;
return [bodies.map(card), stable.filter((markup) => sanitize(markup) !== markup)];
"""

SHOWN = """
return Array.from(document.querySelectorAll('.card'),
  (card) => [card.querySelector('h3').textContent, card.querySelector('.card-text')?.textContent ?? '']);
"""


class TrickyBodyTests(BoardCase):

    def before_launch(self):
        self.seed([note(f"t{i}", body, updatedAt=BASE_TIME - i) for i, body in enumerate(BODIES)])

    def test_each_card_reads_as_the_parser_reads_its_body(self):
        wait_until(lambda: len(self.texts(".card")) == len(BODIES), "every card")
        expected, unstable = self.js(PARSED, BODIES, CASES["sanitised"])
        self.assertEqual(unstable, [])  # the parser gives these back as they are written
        self.assertEqual(self.js(SHOWN), expected)


class LongBoardTests(BoardCase):
    COUNT = 1300  # more than the board mounts before the grid is scrolled

    def before_launch(self):
        self.seed([note(f"n{i:04d}", f"<div>card {i}</div><div>{'plan' if i % 3 == 0 else 'milk'} {i}</div>",
                        updatedAt=BASE_TIME - i) for i in range(self.COUNT)])

    def cards(self):
        return len(self.texts(".card"))

    def test_cards_come_in_order_as_the_grid_scrolls_and_the_search_filters_them(self):
        from selenium.webdriver.common.by import By

        wait_until(lambda: self.cards() >= 1000, "the cards of the unscrolled board", limit=120)
        while self.cards() < self.COUNT:
            mounted = self.cards()
            self.js("const grid = document.querySelector('main.grid'); grid.scrollTop = grid.scrollHeight;")
            wait_until(lambda: self.cards() > mounted, "more cards as the grid scrolls")
        self.assertEqual(self.texts(".card h3"), [f"card {i}" for i in range(self.COUNT)])

        self.page.find_element(By.ID, "search").send_keys("plan")
        wanted = [f"card {i}" for i in range(0, self.COUNT, 3)]
        wait_until(lambda: self.texts(".card h3") == wanted, "the matching cards", limit=120)
        self.assertEqual(self.texts(".card-text")[:2], ["plan 0", "plan 3"])

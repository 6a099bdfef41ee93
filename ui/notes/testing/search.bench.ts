// The board filters every note on each keystroke: one search over 5,000 notes.
import { bench, describe } from 'vitest';

import { createNote, type Note } from '../model';
import { noteMatchesSearch } from '../text';

const WORDS = (
  'call dentist groceries milk bread eggs project meeting notes budget review draft email ' +
  'garden water plants book flight hotel invoice pay rent gym schedule idea sketch recipe ' +
  'pasta tomato basil birthday gift mother weekend hike trail camera lens repair bike tyre'
).split(' ');

function word(seed: number): string {
  return WORDS[seed % WORDS.length] ?? 'x';
}

function sentence(seed: number, length: number): string {
  return Array.from({ length }, (_, i) => word(seed * 7 + i * 13)).join(' ');
}

// About 500 characters of body markup, a short checklist and two tags per note.
function bodyOf(i: number, marker = ''): string {
  return (
    `<div>${marker}<b>${sentence(i, 4)}</b></div><div>${sentence(i + 1, 14)}</div>` +
    `<ul><li>${sentence(i + 2, 6)}</li><li>${sentence(i + 3, 6)} &amp; more</li></ul>` +
    `<div><br></div><div><i>${sentence(i + 4, 12)}</i> ${sentence(i + 5, 20)}.</div>`
  );
}

function makeNotes(count: number, marker = ''): Note[] {
  return Array.from({ length: count }, (_, i) =>
    createNote({
      id: `n${i}`,
      html: bodyOf(i, marker),
      checklist: [0, 1, 2].map((k) => ({ id: `c${i}-${k}`, text: sentence(i + k, 3), done: k === 0 })),
      tags: [word(i), word(i + 5)],
    }),
  );
}

const NOTE_COUNT = 5000;
const notes = makeNotes(NOTE_COUNT);

function searchAll(list: readonly Note[], search: string, tag: string | null = null): number {
  let shown = 0;
  for (const note of list) if (noteMatchesSearch(note, search, tag)) shown += 1;
  return shown;
}

describe(`noteMatchesSearch over ${NOTE_COUNT} notes (plain text cached)`, () => {
  bench('one word', () => {
    searchAll(notes, 'milk');
  });
  bench('two words', () => {
    searchAll(notes, 'Garden hotel');
  });
  bench('no match', () => {
    searchAll(notes, 'zzzz');
  });
  bench('a #tag and a word, with a selected tag', () => {
    searchAll(notes, '#milk bread', 'milk');
  });
});

let round = 0;
describe(`noteMatchesSearch over ${NOTE_COUNT} notes never seen before (includes making them)`, () => {
  bench(
    'one word, cold cache',
    () => {
      round += 1;
      searchAll(makeNotes(NOTE_COUNT, `r${round} `), 'milk');
    },
    { iterations: 5, time: 0 },
  );
});

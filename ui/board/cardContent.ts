// What a card shows of a note besides its title.
import type { ChecklistItem, Note } from '../notes/model';
import { noteHtmlToText, noteTitle } from '../notes/text';

export const CARD_CHECK_LINES = 4;

export interface CardCheckLine {
  text: string;
  done: boolean;
}

// The plain text after its first line, which gives the title.
export function cardExcerpt(note: Note): string {
  return noteHtmlToText(note.html).split('\n').slice(1).join(' ');
}

export function cardCheckLines(checklist: readonly ChecklistItem[]): CardCheckLine[] {
  return checklist
    .slice(0, CARD_CHECK_LINES)
    .map((item) => ({ text: `${item.done ? '☑' : '☐'} ${item.text}`, done: item.done }));
}

export function cardCheckSummary(checklist: readonly ChecklistItem[]): string {
  return `${checklist.filter((item) => item.done).length}/${checklist.length} done`;
}

export function cardTags(tags: readonly string[]): string {
  return tags.map((tag) => `#${tag}`).join(' ');
}

export interface CardView {
  title: string;
  excerpt: string;
  checkLines: CardCheckLine[];
  checkSummary: string;
  tags: string;
}

// Notes are replaced, never changed in place, so what a card shows can be kept per note object: a
// search that brings cards back mounts them without deriving their text again.
const views = new WeakMap<Note, CardView>();

export function cardView(note: Note): CardView {
  let view = views.get(note);
  if (!view) {
    view = {
      title: noteTitle(note),
      excerpt: cardExcerpt(note),
      checkLines: cardCheckLines(note.checklist),
      checkSummary: cardCheckSummary(note.checklist),
      tags: cardTags(note.tags),
    };
    views.set(note, view);
  }
  return view;
}

// What a card shows of a note besides its title.
import type { ChecklistItem, Note } from '../notes/model';
import { noteHtmlToText } from '../notes/text';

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

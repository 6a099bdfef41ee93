// The board's texts that are built from counts and values.
import type { ImportPlan } from '../note-files/importPlan';

export const PREVIEW_TITLE_LIMIT = 8;
export const SAVE_FAILED_TEXT = 'Could not save the file.';
export const READ_FAILED_TEXT = 'This file could not be read.';
export const DELETE_QUESTION = "Delete this note? This can't be undone.";

export type ComingSoonKind = 'mac' | 'windows';

// The singular only for exactly one; zero takes the plural.
export function noteCount(count: number): string {
  return `${count} note${count === 1 ? '' : 's'}`;
}

export function footerText(count: number, shortcut: string): string {
  return `${noteCount(count)} · saved only on this computer · quick capture ${shortcut}`;
}

export function newNoteTitle(shortcut: string): string {
  return `New note (quick capture from anywhere: ${shortcut})`;
}

export function savedToast(count: number): string {
  return `Saved ${noteCount(count)}.`;
}

export function importedToast(count: number): string {
  return `Imported ${noteCount(count)}.`;
}

export function previewHeading(count: number): string {
  return `Import ${noteCount(count)}?`;
}

export function previewTitles(plan: ImportPlan): string[] {
  return plan.titles.slice(0, PREVIEW_TITLE_LIMIT);
}

export function previewMoreLine(plan: ImportPlan): string | null {
  return plan.count > PREVIEW_TITLE_LIMIT ? `…and ${plan.count - PREVIEW_TITLE_LIMIT} more` : null;
}

export function renamedSentence(renamed: number): string | null {
  if (renamed === 0) return null;
  const one = renamed === 1;
  return (
    `${renamed} of these ${one ? 'is' : 'are'} already in your notes, so ${one ? 'it' : 'they'} ` +
    'will be added as new copies. Your existing notes are not changed.'
  );
}

export const COMING_SOON_TEXTS: Record<ComingSoonKind, string> = {
  mac: 'A later version of Quillet will bring in your notes from the Stickies app on a Mac, so you can keep them all in one place.',
  windows:
    'A later version of Quillet will bring in your notes from the Sticky Notes app on Windows, so you can keep them all in one place.',
};

// Error objects (the note file module's own) carry a message for the user; the host's failures
// arrive as plain text and give way to the step's fixed text.
export function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}

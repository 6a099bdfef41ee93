// File-name helpers for note files.

const FALLBACK_STEM = 'Quillet notes';
const MAX_STEM_LENGTH = 60;

// Characters that no common file system accepts in a name, and the C0 controls.
const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f]/g;
const WHITE_SPACE_RUN = /\p{White_Space}+/gu;
const EDGE_WHITE_SPACE = /^\p{White_Space}+|\p{White_Space}+$/gu;

// A file-name stem from a free text such as a note's title.
export function exportFileBaseName(text: string): string {
  const stem = text
    .replace(FORBIDDEN, ' ')
    .replace(WHITE_SPACE_RUN, ' ')
    .replace(EDGE_WHITE_SPACE, '')
    .slice(0, MAX_STEM_LENGTH);
  return stem === '' ? FALLBACK_STEM : stem;
}

// The last component of a path in either separator style.
export function baseName(path: string): string {
  const last = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return last === '' ? path : last;
}

// The board's keyboard commands: the command modifier with N or F.

export type BoardKeyCommand = 'new-note' | 'find';

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
}

// Cmd on a Mac, Ctrl elsewhere; the other modifiers are not examined.
export function boardKeyCommand(press: KeyPress, isMac: boolean): BoardKeyCommand | null {
  if (!(isMac ? press.metaKey : press.ctrlKey)) return null;
  switch (press.key) {
    case 'n':
    case 'N':
      return 'new-note';
    case 'f':
    case 'F':
      return 'find';
    default:
      return null;
  }
}

// Ink mode, pen, the undo history of ink changes and the content growth while drawing.
import { useCallback, useRef, useState, type RefObject } from 'react';

import type { InkStroke } from '../notes/ink';
import type { Note } from '../notes/model';
import { PEN_COLORS, PEN_SIZES, type InkMode } from './ink';
import { grownReach, pushInkHistory } from './noteWindowRules';
import type { NoteChange } from './useStoredNote';

// The first pen colour and the second pen size are the defaults.
export const FIRST_PEN_COLOR = PEN_COLORS[0] as string;
const DEFAULT_PEN_SIZE = PEN_SIZES[1] as number;

export interface InkEditing {
  inkMode: InkMode;
  toggleMode: (mode: Exclude<InkMode, 'off'>) => void;
  penColor: string;
  setPenColor: (color: string) => void;
  penSize: number;
  setPenSize: (size: number) => void;
  canUndo: boolean;
  commitStrokes: (strokes: InkStroke[]) => void;
  undoInk: () => void;
  reachHeight: number;
  reach: (y: number) => void;
}

export function useInkEditing(
  latestNote: RefObject<Note | null>,
  updateNote: (change: NoteChange, immediate: boolean) => void,
): InkEditing {
  const [inkMode, setInkMode] = useState<InkMode>('off');
  const [penColor, setPenColor] = useState(FIRST_PEN_COLOR);
  const [penSize, setPenSize] = useState(DEFAULT_PEN_SIZE);
  const [reachHeight, setReachHeight] = useState(0);
  // The history lives beside the state so that undo reads it without waiting for a render.
  const history = useRef<InkStroke[][]>([]);
  const [canUndo, setCanUndo] = useState(false);

  const setHistory = useCallback((next: InkStroke[][]) => {
    history.current = next;
    setCanUndo(next.length > 0);
  }, []);

  const commitStrokes = useCallback(
    (strokes: InkStroke[]) => {
      const current = latestNote.current;
      if (!current) return;
      setHistory(pushInkHistory(history.current, current.strokes));
      updateNote({ strokes }, true);
    },
    [latestNote, updateNote, setHistory],
  );

  const undoInk = useCallback(() => {
    const previous = history.current.at(-1);
    if (!previous) return;
    setHistory(history.current.slice(0, -1));
    updateNote({ strokes: previous }, true);
  }, [updateNote, setHistory]);

  const toggleMode = useCallback((mode: Exclude<InkMode, 'off'>) => {
    setInkMode((current) => (current === mode ? 'off' : mode));
  }, []);

  const reach = useCallback((y: number) => setReachHeight((height) => grownReach(height, y)), []);

  return {
    inkMode,
    toggleMode,
    penColor,
    setPenColor,
    penSize,
    setPenSize,
    canUndo,
    commitStrokes,
    undoInk,
    reachHeight,
    reach,
  };
}

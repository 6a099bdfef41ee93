import type { MouseEvent, ReactNode } from 'react';

import { GlyphButton } from './GlyphButton';
import type { InkEditing } from './useInkEditing';

export type FormatCommand = 'bold' | 'italic' | 'underline' | 'strikeThrough' | 'insertUnorderedList';

const FORMATS: readonly { command: FormatCommand; title: string; label: ReactNode }[] = [
  { command: 'bold', title: 'Bold', label: <b>B</b> },
  { command: 'italic', title: 'Italic', label: <i>I</i> },
  { command: 'underline', title: 'Underline', label: <u>U</u> },
  { command: 'strikeThrough', title: 'Strikethrough', label: <s>S</s> },
  { command: 'insertUnorderedList', title: 'Bulleted list', label: '•≡' },
];

// Keeps the editor's focus and selection: a press on a button of the bar or the toolbar must not take
// the focus, or keys typed just before it, still on their way, would reach the button.
export const keepFocus = (event: MouseEvent) => event.preventDefault();

const onClass = (on: boolean) => (on ? 'tb on' : 'tb');

interface NoteToolbarProps {
  hidden: boolean;
  ink: InkEditing;
  onFormat: (command: FormatCommand) => void;
  onAddItem: () => void;
}

export function NoteToolbar({ hidden, ink, onFormat, onAddItem }: NoteToolbarProps) {
  return (
    <div className="note-tools" hidden={hidden}>
      {FORMATS.map(({ command, title, label }) => (
        <GlyphButton key={command} className="tb" title={title} onMouseDown={keepFocus} onClick={() => onFormat(command)}>
          {label}
        </GlyphButton>
      ))}
      <GlyphButton className="tb" title="Add a checklist item" onClick={onAddItem}>
        ☑
      </GlyphButton>
      <span className="sep" />
      <GlyphButton
        className={onClass(ink.inkMode === 'pen')}
        title="Pen (draw or write by hand)"
        onClick={() => ink.toggleMode('pen')}
      >
        ✎
      </GlyphButton>
      <GlyphButton
        className={onClass(ink.inkMode === 'erase')}
        title="Eraser (removes whole strokes)"
        onClick={() => ink.toggleMode('erase')}
      >
        ⌫
      </GlyphButton>
      <GlyphButton className="tb" title="Undo last ink change" disabled={!ink.canUndo} onClick={ink.undoInk}>
        ↶
      </GlyphButton>
    </div>
  );
}

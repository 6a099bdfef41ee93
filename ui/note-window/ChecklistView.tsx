import type { KeyboardEvent } from 'react';

import type { ChecklistItem } from '../notes/model';
import { checkFieldId } from './checklistEdits';
import { GlyphButton } from './GlyphButton';

interface ChecklistViewProps {
  items: readonly ChecklistItem[];
  onToggle: (id: string) => void;
  onText: (id: string, text: string) => void;
  onRemove: (id: string) => void;
  onAdd: () => void;
  // Backspace in an empty field.
  onRemoveEmpty: (id: string) => void;
}

export function ChecklistView({ items, onToggle, onText, onRemove, onAdd, onRemoveEmpty }: ChecklistViewProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>, id: string) => {
    // Keys that finish a composition belong to the input method.
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      onAdd();
    } else if (event.key === 'Backspace' && event.currentTarget.value === '') {
      event.preventDefault();
      onRemoveEmpty(id);
    }
  };
  if (items.length === 0) return null;
  return (
    <ul className="checklist">
      {items.map((item) => (
        <li key={item.id} className={item.done ? 'done' : undefined}>
          <input
            type="checkbox"
            aria-label={item.text === '' ? 'Done' : `Done: ${item.text}`}
            checked={item.done}
            onChange={() => onToggle(item.id)}
          />
          <input
            className="check-text"
            id={checkFieldId(item.id)}
            placeholder="To do"
            value={item.text}
            onChange={(event) => onText(item.id, event.target.value)}
            onKeyDown={(event) => onKeyDown(event, item.id)}
          />
          <GlyphButton className="ico small" title="Remove item" onClick={() => onRemove(item.id)}>
            ×
          </GlyphButton>
        </li>
      ))}
    </ul>
  );
}

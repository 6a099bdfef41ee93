// Checklist edits as pure functions of the item list.
import { newId, type ChecklistItem } from '../notes/model';

export function withNewItem(items: readonly ChecklistItem[]): { items: ChecklistItem[]; added: ChecklistItem } {
  const added: ChecklistItem = { id: newId('c'), text: '', done: false };
  return { items: [...items, added], added };
}

export function withItemToggled(items: readonly ChecklistItem[], id: string): ChecklistItem[] {
  return items.map((item) => (item.id === id ? { ...item, done: !item.done } : item));
}

export function withItemText(items: readonly ChecklistItem[], id: string, text: string): ChecklistItem[] {
  return items.map((item) => (item.id === id ? { ...item, text } : item));
}

export function withoutItem(items: readonly ChecklistItem[], id: string): ChecklistItem[] {
  return items.filter((item) => item.id !== id);
}

// The item before the given one, which takes the focus when an empty item is removed by Backspace.
export function itemBefore(items: readonly ChecklistItem[], id: string): ChecklistItem | undefined {
  const index = items.findIndex((item) => item.id === id);
  return index > 0 ? items[index - 1] : undefined;
}

export function checkFieldId(itemId: string): string {
  return `check-${itemId}`;
}

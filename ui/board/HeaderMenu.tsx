// A header button with its drop-down menu. The menu takes the focus when it opens; the arrow keys, Home and
// End move between its entries; Escape closes it and gives the focus back to the button; leaving it with
// the pointer or the focus, a press outside it, or choosing an entry closes it.
import { useEffect, useRef, type FocusEvent, type KeyboardEvent } from 'react';

import { menuKeyTarget } from './menuKeys';

export interface MenuItem {
  label: string;
  disabled?: boolean;
  onSelect: () => void;
}

export interface HeaderMenuProps {
  label: string;
  disabled?: boolean;
  items: MenuItem[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

function entries(menu: HTMLElement | null): HTMLButtonElement[] {
  if (!menu) return [];
  return Array.from(menu.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')).filter((entry) => !entry.disabled);
}

export function HeaderMenu({ label, disabled = false, items, open, onOpenChange }: HeaderMenuProps) {
  const wrap = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  // The entry that takes the focus when the menu opens: the last one when it was opened with the Up key.
  const startAtEnd = useRef(false);
  const change = useRef(onOpenChange);
  useEffect(() => {
    change.current = onOpenChange;
  });

  useEffect(() => {
    if (!open) return;
    const shown = entries(menu.current);
    (startAtEnd.current ? shown[shown.length - 1] : shown[0])?.focus();
    startAtEnd.current = false;
    const pressOutside = (event: PointerEvent) => {
      if (event.target instanceof Node && !wrap.current?.contains(event.target)) change.current(false);
    };
    document.addEventListener('pointerdown', pressOutside, true);
    return () => document.removeEventListener('pointerdown', pressOutside, true);
  }, [open]);

  const onButtonKey = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    startAtEnd.current = event.key === 'ArrowUp';
    onOpenChange(true);
  };

  const onMenuKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onOpenChange(false);
      button.current?.focus();
      return;
    }
    const shown = entries(menu.current);
    const target = menuKeyTarget(event.key, shown.indexOf(document.activeElement as HTMLButtonElement), shown.length);
    if (target === null) return;
    event.preventDefault();
    shown[target]?.focus();
  };

  // Only a move to another control: a press, which may leave the focus nowhere, is the pointer's to judge.
  const onMenuBlur = (event: FocusEvent) => {
    if (event.relatedTarget instanceof Node && !wrap.current?.contains(event.relatedTarget)) onOpenChange(false);
  };

  return (
    <div className="menu-wrap" ref={wrap}>
      <button
        ref={button}
        type="button"
        className="btn"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => onOpenChange(!open)}
        onKeyDown={onButtonKey}
      >
        {label}
      </button>
      {open && (
        <div
          ref={menu}
          className="menu"
          role="menu"
          aria-label={label}
          onMouseLeave={() => onOpenChange(false)}
          onKeyDown={onMenuKey}
          onBlur={onMenuBlur}
        >
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              tabIndex={-1}
              disabled={item.disabled}
              onClick={() => {
                onOpenChange(false);
                item.onSelect();
              }}
            >
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

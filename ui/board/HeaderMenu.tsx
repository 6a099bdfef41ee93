// A header button with its drop-down menu; leaving the menu or choosing an entry closes it.
import { useState } from 'react';

export interface MenuItem {
  label: string;
  disabled?: boolean;
  onSelect: () => void;
}

export interface HeaderMenuProps {
  label: string;
  disabled?: boolean;
  items: MenuItem[];
}

export function HeaderMenu({ label, disabled = false, items }: HeaderMenuProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="menu-wrap">
      <button type="button" className="btn" aria-expanded={open} disabled={disabled} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <div className="menu" role="menu" onMouseLeave={() => setOpen(false)}>
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              disabled={item.disabled}
              onClick={() => {
                setOpen(false);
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

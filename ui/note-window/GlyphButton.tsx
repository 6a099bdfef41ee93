import type { ButtonHTMLAttributes } from 'react';

export type GlyphButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'type' | 'aria-label'> & { title: string };

// A button that shows a glyph: its title names it, for the pointer's tooltip and a screen reader alike.
export function GlyphButton({ title, ...button }: GlyphButtonProps) {
  return <button type="button" title={title} aria-label={title} {...button} />;
}
